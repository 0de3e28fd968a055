// Skin types: displays, pads, lists and the keyboard. None is built yet: each type is recognised
// and skipped, leaving nothing behind.
#include "PluginUI_Reader.h"

namespace SkinReader
{
    void buildTableList (Widget&)        {}
    void buildPadXY (Widget&)            {}
    void buildImgSlideSelector (Widget&) {}
    void buildNeedleVuMeter (Widget&)    {}
    void buildVuMeter (Widget&)          {}
    void buildImgAnimation (Widget&)     {}
    void buildLed (Widget&)              {}
    void buildKeyboard (Widget&)         {}
}
