#!/usr/bin/env python3
"""Writes the product skin, resources/embedded/Tamber.xml.

The skin is plain data; it is written from the tables below so that the regular parts (the six
drum module rows of nine knobs, the settings combos and cymbal knobs) cannot drift out of step
with each other. Run it from anywhere and commit its output:

    python3 tools/make-skin/make_skin.py            # writes resources/embedded/Tamber.xml
    python3 tools/make-skin/make_skin.py --check    # exit 1 when the committed file differs

Every number is kept as the text that goes into the file, so "0.0" stays "0.0".
"""

import argparse
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = REPO / "resources" / "embedded" / "Tamber.xml"

CAPTION = "0xFFE3E8C8"     # light caption colour of knobs, sliders and frames
SWITCH_CAPTION = "0xFFC8C8CA"
NOTCH = "0xFFFEFEFD"
CYMBAL_DISC = "0xFF68686A"


def esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;")
                .replace(">", "&gt;").replace('"', "&quot;"))


def attrs(pairs):
    return "".join(f' {name}="{esc(value)}"' for name, value in pairs)


class Widget:
    """One Parameter element: common attributes, an optional restriction, the type element."""

    def __init__(self, ident, label, wtype, x, y, w, h, mmsd=("0", "0", "0", "0"),
                 label_colour=None, type_attrs=(), items=(), text=None, show_if=None):
        self.ident, self.label, self.wtype = ident, label, wtype
        self.bounds = (str(x), str(y), str(w), str(h))
        self.mmsd = mmsd
        self.label_colour = label_colour
        self.type_attrs = list(type_attrs)
        self.items = list(items)
        self.text = text
        self.show_if = show_if

    def xml(self, indent):
        pad = " " * indent
        common = [("ID", self.ident), ("Label", self.label)]
        if self.label_colour is not None:
            common.append(("LabelColor", self.label_colour))
        common.append(("Type", self.wtype))
        common += list(zip(("PosX", "PosY", "Width", "Height"), self.bounds))
        if self.wtype != "Group":
            common += list(zip(("Min", "Max", "Step", "Default"), self.mmsd))

        children = []
        if self.show_if is not None:
            children.append(f'{pad}  <Restriction{attrs([("ShowIf", self.show_if)])}/>')
        if self.wtype != "Group":
            open_tag = f'{pad}  <{self.wtype}{attrs(self.type_attrs)}'
            if self.text is not None:
                children.append(f'{open_tag}>{esc(self.text)}</{self.wtype}>')
            elif self.items:
                children.append(open_tag + ">")
                children += [f'{pad}    <Item{attrs([("ID", i), ("Text", t)])}/>' for i, t in self.items]
                children.append(f'{pad}  </{self.wtype}>')
            else:
                children.append(open_tag + "/>")

        if not children:
            return [f'{pad}<Parameter{attrs(common)}/>']
        return [f'{pad}<Parameter{attrs(common)}>', *children, f'{pad}</Parameter>']


def image_button(ident, x, y, size, image, opacity):
    return Widget(ident, "", "SingleImgButton", x, y, size, size,
                  type_attrs=[("ButtonImage", image), ("Opacity", opacity)])


def knob(ident, label, x, y, size, default, disc, notch=NOTCH, inner=""):
    return Widget(ident, label, "CustomKnob", x, y, size, size, ("0", "1", "0", default), CAPTION,
                  [("BackgroundColor", disc), ("OutlineColor", ""), ("NotchColor", notch),
                   ("InnerLabel", inner)])


def effect_slider(ident, label, x, y, default):
    return Widget(ident, label, "CustomSlider", x, y, 150, 30, ("0", "1", "0", default), CAPTION,
                  [("Color", "0xFF88938D")])


def settings_combo(ident, label, y, mmsd, items):
    return Widget(ident, label, "CustomComboBox", 10, y, 200, 30, mmsd, SWITCH_CAPTION,
                  [("LabelPosition", "Top"), ("BackgroundColor", ""), ("LabelBackgroundColor", ""),
                   ("TextColor", "0xFFD8D0D0"), ("OutlineColor", ""), ("DrawArrow", "False"),
                   ("AnimationTime", "150"), ("ItemWidth", "200"), ("ItemHeight", "26")], items)


def rocker(ident, label, x, y, w, mmsd, on, off, colour, show_if=None):
    return Widget(ident, label, "RockerSwitch", x, y, w, 30, mmsd, colour,
                  [("OnLabel", on), ("OffLabel", off)], show_if=show_if)


def text_label(ident, x, y, w, h, text):
    return Widget(ident, "", "Label", x, y, w, h,
                  type_attrs=[("Color", "0xFFB0B0B0"), ("Style", ""), ("Mouse", "False")], text=text)


# ---- MAIN: drum module rows -------------------------------------------------------------------

ROWS = [  # (frame caption, frame colour); row m is drum module m
    ("BASS", CAPTION), ("SNARE", CAPTION), ("H.TOM", CAPTION),
    ("M.TOM", CAPTION), ("L.TOM", CAPTION), ("PERC", "0xFFA3FFA8"),
]

# Per column k: identifier stem for modules 1-5, stem for the percussion module, caption of
# module 1, caption of the percussion module, default, disc colour.
COLUMNS = [
    ("sld_Sens", "sld_Sens", "SENS", "SENS", "0.0", "0xFF88938D"),
    ("sld_Filter", "sld_Filter", "FILTER", "FILTER", "0.0", "0xFF2DC3FE"),
    ("sld_Pitch", "sld_Pitch", "PITCH", "PITCH", "0.0", "0xFF2DC3FE"),
    ("sld_Bend", "sld_Bend", "BEND", "BEND", "0.5", "0xFF2DC3FE"),
    ("sld_Decay", "sld_Decay", "DECAY", "DECAY", "0.0", "0xFF2DC3FE"),
    ("sld_Balance", "sld_FM_Freq", "BAL", "FM FRQ", "0.0", "0xFF2DC3FE"),
    ("sld_Click", "sld_FM_Amount", "CLICK", "FM AMT", "0.0", "0xFF2DC3FE"),
    ("sld_Pan", "sld_Pan", "PAN", "PAN", "0.5", "0xFF88938D"),
    ("sld_Volume", "sld_Volume", "VOL", "VOL", "0.8", "0xFF146A61"),
]

ROW_PITCH = 70        # rows and columns are 70 px apart
FRAME_TOP = 92        # first module frame
KNOB_TOP = 100        # first knob row
KNOB_LEFT = 60        # first knob column
MODULE_KNOB = 50


def module_rows():
    frames = [Widget("", name, "Group", 0, FRAME_TOP + ROW_PITCH * m, 680, 60, label_colour=colour)
              for m, (name, colour) in enumerate(ROWS)]
    knobs = []
    for m in range(1, 7):
        percussion = m == 6
        for k, (stem, perc_stem, caption, perc_caption, default, disc) in enumerate(COLUMNS):
            ident = f"{perc_stem if percussion else stem}_{m}"
            label = perc_caption if percussion else (caption if m == 1 else "")
            knobs.append(knob(ident, label, KNOB_LEFT + ROW_PITCH * k, KNOB_TOP + ROW_PITCH * (m - 1),
                              MODULE_KNOB, default, disc))
    return frames + knobs


# ---- the pages --------------------------------------------------------------------------------

def main_page():
    top_bar = [
        image_button("btn_OpenMenu", 356, 20, 32, "menu.png", "0.75"),
        Widget("cmb_SelectProgram", "", "CustomComboBox", 392, 20, 240, 32, ("1", "1", "1", "1"),
               type_attrs=[("LabelPosition", ""), ("BackgroundColor", "0xF022202A"),
                           ("LabelBackgroundColor", "0xFF2D2C29"), ("TextColor", "0xFFA2A0AA"),
                           ("OutlineColor", "0xFF50585A"), ("AnimationTime", "150"),
                           ("DrawArrow", "False"), ("ItemWidth", "240"), ("ItemHeight", "30")]),
        image_button("btn_Write", 638, 20, 32, "add_w64.png", "0.75"),
        image_button("btn_Prev", 672, 20, 32, "arrow_left_w128.png", "0.75"),
        image_button("btn_Next", 710, 20, 32, "arrow_right_w128.png", "0.75"),
        # Lies over btn_OpenMenu and draws nothing itself: the menu icon shows, a click opens this.
        Widget("cmb_FileMenu", "", "CustomComboBox", 356, 22, 34, 34, ("1", "1", "1", "1"),
               type_attrs=[("LabelPosition", ""), ("MenuMode", "True"), ("BackgroundColor", "0xF8222220"),
                           ("LabelBackgroundColor", "0x00000000"), ("TextColor", "0xFFA0A0A0"),
                           ("OutlineColor", "0xFF808080"), ("AnimationTime", "150"),
                           ("DrawArrow", "False"), ("ItemWidth", "220"), ("ItemHeight", "30")],
               items=[("1", "Initialize Program"), ("2", "Delete Program"), ("3", "Reload Factory Bank"),
                      ("0", "-"), ("10", "User's Manual"), ("11", "About Tamber")]),
        image_button("btn_Help", 920, 85, 40, "text_w256.png", "0.5"),
        image_button("btn_Settings", 970, 85, 40, "gears_w128.png", "0.5"),
        knob("sld_Volume", "", 865, 78, 50, "0.0", "0xFF88938D", notch="0xFF282020", inner="VOL"),
    ]

    limiter = [rocker("btn_Limiter_OnOff", "LIMITER", 700, 180, 100, ("0", "1", "1", "1"), "ON", "OFF",
                      SWITCH_CAPTION)]
    for ident, label, x in [("sld_Limiter_In", "IN", 795), ("sld_Limiter_Out", "OUT", 850),
                            ("sld_Limiter_Attack", "ATK", 905), ("sld_Limiter_Release", "REL", 960)]:
        limiter.append(knob(ident, label, x, 180, 50, "0.5", CYMBAL_DISC))

    effects = []
    for x, rows in [(700, [("sld_DelayLevel", "DELAY LEVEL", "0.0"), ("sld_DelayTime", "TIME", "0.6"),
                           ("sld_DelayFeedback", "REPEAT", "0.4"), ("sld_DelaySpread", "SPREAD", "1.0")]),
                    (860, [("sld_ReverbLevel", "REVERB LEVEL", "0.3"), ("sld_ReverbDecay", "DECAY", "0.5"),
                           ("sld_ReverbDamp", "DAMP", "0.5"), ("sld_ReverbSize", "SIZE", "0.5")])]:
        for i, (ident, label, default) in enumerate(rows):
            effects.append(effect_slider(ident, label, x, 290 + 60 * i, default))

    return top_bar + module_rows() + limiter + effects


def settings_page():
    yes_no = ("0", "1", "1", "1")
    widgets = [
        text_label("", 5, 5, 400, 30, "GLOBAL AND SOUND SETTINGS"),
        image_button("btn_Settings_close", 978, 5, 40, "cancel_w128.png", "0.75"),
        settings_combo("cmb_MidiChannel", "MIDI Channel:", 100, ("1", "17", "1", "17"),
                       [(str(n), f"Channel {n}") for n in range(1, 17)] + [("17", "OMNI")]),
        rocker("btn_ReceiveMidiPC", "Receive Program Change:", 10, 170, 200, yes_no, "YES", "NO",
               SWITCH_CAPTION),
        settings_combo("cmb_OctaveShift", "Octave Shift:", 240, ("1", "1", "1", "1"),
                       [("1", "Normal"), ("2", "Octave Down"), ("3", "Octave Up")]),
        rocker("btn_ResetAllPhases", "Reset VCO Phase:", 10, 310, 200, yes_no, "YES", "NO", SWITCH_CAPTION),
        # The pad switch is meant for every desktop platform; Linux is one of them.
        rocker("btn_AlwaysShowPads", "Always Show Drum Pads:", 10, 380, 200, yes_no, "YES", "NO",
               SWITCH_CAPTION, show_if="Windows Mac Linux"),
    ]

    def cymbal_knob(ident, label, x, y, inner=""):
        return knob(ident, label, x, y, 80, "0.5", CYMBAL_DISC, inner=inner)

    widgets.append(Widget("", "CYMBALS SETUP", "Group", 250, 90, 750, 150, label_colour=CAPTION))
    for ident, label, x in [("sld_HiHat_Level", "HiHat Level", 300), ("sld_HiHat_Tune", "HiHat Tune", 400),
                            ("sld_Ride_Level", "Ride Level", 550), ("sld_Ride_Tune", "Ride Tune", 650),
                            ("sld_Crash_Level", "Crash Level", 800), ("sld_Crash_Tune", "Crash Tune", 900)]:
        widgets.append(cymbal_knob(ident, label, x, 140))

    widgets.append(Widget("", "CYMBALS EQ", "Group", 250, 250, 750, 150, label_colour=CAPTION))
    for ident, label, x in [("sld_Cymbals_HiPass", "Hi-Pass", 300), ("sld_Cymbals_MidFreq", "Mid. Freq.", 400),
                            ("sld_Cymbals_MidGain", "Mid. Gain", 500)]:
        widgets.append(cymbal_knob(ident, label, x, 300))
    widgets.append(cymbal_knob("sld_Cymbals_Volume", "Cymbals", 900, 300, inner="VOLUME"))

    widgets += [
        # Covers both cymbal frames until the cymbal data is there.
        Widget("btn_DownloadCymbals",
               "You haven't downloaded the cymbal samples yet. Click here to start downloading.",
               "TextButton", 250, 90, 750, 350, type_attrs=[("Color", "0xF7303336")]),
        Widget("btn_OpenDeviceSettings", "Device Settings", "TextButton", 10, 430, 140, 30,
               type_attrs=[("Color", "0x20000000")], show_if="Standalone"),
    ]
    return widgets


def help_page():
    return [
        text_label("lbl_VersionInfo", 5, 10, 300, 22, "User's manual"),
        image_button("btn_Help_back", 820, 10, 24, "arrow_left_w128.png", "0.75"),
        image_button("btn_Help_search", 860, 10, 24, "search_w256.png", "0.75"),
        image_button("btn_Help_next", 900, 10, 24, "arrow_right_w128.png", "0.75"),
        image_button("btn_Help_close", 978, 5, 40, "cancel_w128.png", "0.75"),
        Widget("text_Help", "", "HtmlView", 5, 60, 1014, 448,
               type_attrs=[("Color", "0x00000000"), ("src", ""), ("Scroll", "false"), ("MobileStyle", "true")]),
    ]


PANELS = [
    ([("ID", "panel_main"), ("Name", "MAIN"), ("Background", "background.png"), ("Color", "0xFF000000")],
     main_page),
    ([("ID", "panel_settings"), ("Name", "SETTINGS"), ("Background", "background_settings.png"),
      ("Color", "0xFF202020")], settings_page),
    ([("ID", "panel_help"), ("Name", "HELP"), ("Background", ""), ("Color", "0xFF202020")], help_page),
    ([("ID", "panel_device_settings"), ("Name", "DEVICE SETTINGS"), ("Background", ""),
      ("Color", "0xFF000000"), ("SpecialFunction", "AudioMidiSettings"), ("WithCloseButton", "True"),
      ("AllowMobile", "True"), ("ContentColor", "0xFF323230")], lambda: []),
]


def skin_text():
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<!-- Generated by tools/make-skin/make_skin.py; edit the tables there, not this file. -->',
             f'<Product{attrs([("Name", "Tamber"), ("Code", "VLNX"), ("Width", "1024"), ("Height", "512")])}>',
             '  <MainWindow>']
    for panel_attrs, make in PANELS:
        widgets = make()
        if not widgets:
            lines.append(f'    <Panel{attrs(panel_attrs)}/>')
            continue
        lines.append(f'    <Panel{attrs(panel_attrs)}>')
        for widget in widgets:
            lines += widget.xml(6)
        lines.append('    </Panel>')
    lines += ['  </MainWindow>', '</Product>', '']
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed skin, write nothing")
    parser.add_argument("--out", type=pathlib.Path, default=OUTPUT)
    args = parser.parse_args()

    text = skin_text()
    if args.check:
        same = args.out.exists() and args.out.read_text(encoding="utf-8") == text
        print("skin up to date" if same else f"{args.out} differs from the generator's output")
        return 0 if same else 1
    args.out.write_text(text, encoding="utf-8")
    print(f"wrote {args.out} ({len(text.encode('utf-8'))} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
