#pragma once

// Every widget class the skin host owns, complete, for the host's destructor and the reader.
// Widget classes that the toolkit does not have yet get an empty stand-in here, so their owned
// list can exist; the reader recognises their skin types and builds nothing, so such a list
// always stays empty. A stand-in is replaced by the class's header once it is written.

#include "PluginUI.h"

#include "ImgAnimation.h"
#include "ImgRotaryKnob.h"
#include "ImgToggleButton.h"
#include "ImgVerticalSlider.h"
#include "MidiKeyboardWithOverlays.h"
#include "NeedleVuMeter.h"
#include "SingleFrameImgButton.h"
#include "TextFieldWithLabel.h"
#include "ZelCustomComboBox.h"
#include "ZelDropShadower.h"
#include "ZelHtmlTextEdit.h"
#include "ZelImageSlideSelector.h"
#include "ZelPadXY.h"
#include "ZelRealisticLED.h"
#include "ZelSlideMenu.h"
#include "ZelTableList.h"
#include "ZelVuMeter2.h"

