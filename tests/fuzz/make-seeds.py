#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

The seeds are small valid (and a few nearly valid) inputs that lead the fuzzer into each
reader quickly. Run again after a format changes; regression cases found by fuzzing are
committed beside the seeds as they were found (named crash-*) and are not written here.
"""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

# ---- cymbal data file ------------------------------------------------------------------------
HEADER, ZONE, SAMPLE = 1120, 432, 624
IDENTITY = 0x2B1D7C35  # the published file's identity word
KEY = b"Tq7#mZ!e0Rw2^kYc"


def header(samples, zones, scrambled=1):
    h = bytearray(HEADER)
    h[0:8] = b"Nyx\0\0\0\0\0"
    struct.pack_into("<ii", h, 8, scrambled, IDENTITY)
    struct.pack_into("<ifiif", h, 428, 2, -3.0, 0, 0, 0.05)   # resonance, level, voice mode, gate, glide
    struct.pack_into("<ii", h, 452, 2, 12)                    # bend up, down
    struct.pack_into("<i", h, 472, 1)                         # LFO 1 wave
    struct.pack_into("<ff", h, 476, 5.0, 0.2)
    struct.pack_into("<i", h, 496, 4)                         # pitch source A: LFO 1
    struct.pack_into("<ii", h, 568, 0, 0x54554E45)            # user slot 0
    struct.pack_into("<ii", h, 856, samples, zones)
    return h


def zone(key_low=0, key_high=127, flags=0, velocities=(0, 127)):
    z = bytearray(ZONE)
    struct.pack_into("<iiiiii", z, 64, key_low, key_high, 0, velocities[0], velocities[1], 0)
    struct.pack_into("<fffff", z, 88, 0.001, 0.0, 0.5, 1.0, 0.3)  # amp envelope
    struct.pack_into("<ff", z, 108, 0.8, 0.5)
    struct.pack_into("<i", z, 116, 3)
    struct.pack_into("<iff", z, 140, 1, 0.7, 0.2)
    struct.pack_into("<ff", z, 168, 1.0, 0.5)
    z[176] = flags
    return z


def sample(offset, channels, frames, rate=1000.0, loop=(0, 0, 0), trigger=0, zone_index=0,
           round_robin=0, keys=(0, 127), velocities=(0, 127)):
    s = bytearray(SAMPLE)
    s[0:8] = b"cymbal\0\0"
    struct.pack_into("<Q", s, 264, offset)
    struct.pack_into("<fiii", s, 288, rate, 32, channels, frames)
    struct.pack_into("<iii", s, 304, *loop)
    struct.pack_into("<iiiii", s, 316, 60, keys[0], keys[1], velocities[0], velocities[1])
    struct.pack_into("<iiii", s, 336, trigger, 0, zone_index, round_robin)
    struct.pack_into("<fff", s, 352, 0.0, -1.5, 0.5)
    return s


def channel_data(frames, seed, scrambled):
    values = [((seed * 7919 + i * 104729) % 2001 - 1000) / 1000.0 for i in range(frames)]
    raw = bytearray(struct.pack("<%df" % frames, *values))
    if scrambled:
        for i in range(len(raw)):
            raw[i] ^= KEY[i % 16]
    return raw


def data_file(zones, samples, scrambled=1):
    """samples: list of dicts with channels, frames and the other sample() arguments."""
    offset = HEADER + ZONE * len(zones) + SAMPLE * len(samples)
    records, data = bytearray(), bytearray()
    for n, spec in enumerate(samples):
        records += sample(offset + len(data), **spec)
        for c in range(spec["channels"]):
            data += channel_data(spec["frames"], n * 2 + c + 1, scrambled)
    return header(len(samples), len(zones), scrambled) + b"".join(zones) + records + data


def datafile_seeds():
    yield "header-only", header(0, 0)
    yield "mono-whole", data_file([zone()], [dict(channels=1, frames=120)])
    # 250 frames at 1 kHz: longer than the 200-frame preload, so it streams with loop preloads.
    yield "mono-looped-streamed", data_file(
        [zone()], [dict(channels=1, frames=250, loop=(40, 240, 200))])
    yield "stereo-release-and-round-robin", data_file(
        [zone(0, 63), zone(64, 127)],
        [dict(channels=2, frames=60, trigger=1, zone_index=1),
         dict(channels=2, frames=40, rate=44100.0, round_robin=3, keys=(64, 127))],
        scrambled=0)
    # A disabled zone, a zone reaching past the key range and a record whose data lies past the end.
    bad = data_file([zone(flags=1), zone(0, 200)], [dict(channels=1, frames=30)])
    struct.pack_into("<Q", bad, HEADER + 2 * ZONE + 264, 1 << 40)
    yield "unusable-records", bad
    # Ranges reaching past 0..127, and a streamed loop whose end lies past the last frame.
    yield "wide-ranges-late-loop-end", data_file(
        [zone(-1, 200, velocities=(-5, 255))],
        [dict(channels=2, frames=250, loop=(150, 260, 110), keys=(-3, 128), velocities=(1, 300))])


# ---- program bank ----------------------------------------------------------------------------
XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n\n'


def program(pid, name, params, extra=""):
    rows = "".join('    <Parameter ID="%s" Name="%s" Value="%s"%s/>\n' % p for p in params)
    return ('  <Program ID="%s" Name="%s" Description="" Favorite="0" ProgramChange="-1"%s>\n%s  </Program>\n'
            % (pid, name, extra, rows))


PARAMS_A = [("sld_Volume", "Volume", "0.875", ""), ("sld_Pan_3", "Pan 3", "0.765", ""),
            ("btn_Limiter_OnOff", "Limiter On/Off", "1.0", ""),
            ("sld_ReverbSize", "Reverb Size", "0.25", ""), ("sld_DelayTime", "Delay Time", "0.6", "")]
PARAMS_ODD = [("sld_Volume", "Volume", "-0.5", ""), ("sld_Pan_1", "Pan 1", "nan", ""),
              ("sld_Filter_2", "Filter 2", "inf", ""), ("sld_Decay_1", "Decay 1", "1e40", ""),
              ("sld_Sens_1", "Sens 1", "0.3", ' ValueString="text"'), ("unknown", "Unknown", "0.5", "")]


def bank_seeds():
    yield "two-programs", XML_HEAD + "<Tamber>\n" + program(0, "Welcome", PARAMS_A) + program(
        1, "Second", PARAMS_A[:2]) + "</Tamber>\n"
    yield "odd-values-and-ids", XML_HEAD + "<TAMBER>\n" + program("+3", "Odd", PARAMS_ODD) + program(
        "3", "Same id", PARAMS_A[:1]) + program("-2147483649", "Huge", []) + '  <Other Name="FUZZ PROGRAM"/>\n' + "</TAMBER>\n"
    yield "empty-bank", XML_HEAD + "<Tamber/>\n"
    yield "other-root", XML_HEAD + "<Programs>\n" + program(0, "Elsewhere", PARAMS_A[:1]) + "</Programs>\n"
    yield "not-xml", "Tamber programs, but not XML <Program ID=0"
    # Text that stops inside a UTF-8 character, inside an element: the parser once read past it.
    yield "broken-utf8", ('<Tamber><Program ID="0" Name="A"><Parameter ID="sld_Volume" Value="0.25"/>'
                          .encode() + b"\xff")
    # A processing instruction followed by text inside an element: the parser once never returned.
    yield "instruction-in-content", '<Tamber><?p?>b<Program ID="0" Name="A"/></Tamber>'
    # Nesting just past the depth that is refused (the parser's recursion once overflowed).
    yield "deep-nesting", '<Tamber><Program ID="0" Name="A">' + "<a>" * 64
    for name, text in dtd_seeds("Tamber", '<Tamber><Program ID="0" Name="&a;"/></Tamber>'):
        yield name, text


# Document type declarations: an entity that refers to itself once made the parser recurse
# until the stack overflowed, and a "SYSTEM" identifier made it read any file or device.
def dtd_seeds(root, body):
    head = '<?xml version="1.0" encoding="UTF-8"?>'
    yield "doctype-self-entity", head + '<!DOCTYPE %s [<!ENTITY a "&xa;">]>' % root + body
    yield "doctype-entity-loop", head + '<!DOCTYPE %s [<!ENTITY a "&b;"><!ENTITY b "&a;">]>' % root + body
    yield "doctype-system-device", head + '<!DOCTYPE %s SYSTEM "/dev/zero">' % root + body
    yield "doctype-external-entity", head + '<!DOCTYPE %s [<!ENTITY a SYSTEM "/etc/passwd">]>' % root + body
    yield "entity-declaration-inside", head + body.replace("<%s>" % root, '<%s><!ENTITY a "b">' % root, 1)


# ---- plug-in state ---------------------------------------------------------------------------
def state_block(xml_text, stored_length=None):
    text = xml_text if isinstance(xml_text, bytes) else xml_text.encode("utf-8")
    length = len(text) + 1 if stored_length is None else stored_length
    return struct.pack("<II", 0x21324356, length) + text + b"\0"


def state_program(index, params):
    rows = "".join('<Parameter ID="%s" Name="%s" Value="%s"%s/>' % p for p in params)
    return ('<?xml version="1.0" encoding="UTF-8"?> <Tamber><Program ID="0" Name="Welcome" Description="" '
            'Favorite="0" ProgramChange="-1" ProgramIndex="%s">%s</Program></Tamber>' % (index, rows))


def state_seeds():
    yield "state", state_block(state_program(0, PARAMS_A))
    yield "odd-values", state_block(state_program("12", PARAMS_ODD))
    yield "no-program-index", state_block(state_program("-1", PARAMS_A[:2]).replace(' ProgramIndex="-1"', ""))
    yield "other-root", state_block('<?xml version="1.0" encoding="UTF-8"?> <Other><program ProgramIndex="1"/></Other>')
    yield "length-past-end", state_block(state_program(1, PARAMS_A[:1]), stored_length=100000)
    yield "magic-only", struct.pack("<II", 0x21324356, 0)
    # Text that stops inside a UTF-8 character, inside an element: the parser once read past it.
    yield "broken-utf8", state_block(state_program(0, PARAMS_A[:1]).replace("</Tamber>", "").encode() + b"\xff")
    # A processing instruction followed by text inside an element: the parser once never returned.
    yield "instruction-in-content", state_block(state_program(0, PARAMS_A[:1]).replace("<Program", "<?p?>b<Program"))
    yield "deep-nesting", state_block(state_program(0, PARAMS_A[:1]).replace("</Program>", "<a>" * 64))
    for name, text in dtd_seeds("Tamber", '<Tamber><Program ID="0" Name="&a;" ProgramIndex="0">'
                                          '<Parameter ID="sld_Volume" Value="0.25"/></Program></Tamber>'):
        yield name, state_block(text)


# ---- global options --------------------------------------------------------------------------
def properties(values):
    rows = "".join('  <VALUE name="%s" val="%s"/>\n' % v for v in values)
    return XML_HEAD + "<PROPERTIES>\n" + rows + "</PROPERTIES>\n"


def binary_properties(values):
    body = struct.pack("<i", len(values))
    for k, v in values:
        body += k.encode() + b"\0" + v.encode() + b"\0"
    return body


OPTIONS = [("MidiChannel", "5"), ("ReceiveMidiPC", "1"), ("ResetAllPhases", "0"), ("OctaveShift", "2"),
           ("AlwaysShowPads", "1"), ("DownloadAlert", "1")]


def options_seeds():
    yield "options", properties(OPTIONS)
    yield "odd-options", properties([("MidiChannel", " +99abc"), ("OctaveShift", "-3"),
                                     ("ReceiveMidiPC", "true"), ("", "nameless")]) .replace(
        "</PROPERTIES>", '  <VALUE name="ResetAllPhases"><inner a="1"/></VALUE>\n</PROPERTIES>')
    yield "empty", XML_HEAD + "<PROPERTIES/>\n"
    yield "empty-file", b""
    # The framework's reader also takes its binary form, plain and compressed.
    yield "binary", struct.pack("<i", 0x504F5250) + binary_properties(OPTIONS)
    yield "binary-compressed", struct.pack("<i", 0x50525043) + zlib.compress(binary_properties(OPTIONS))
    # Text that stops inside a UTF-8 character, inside an element: the parser once read past it.
    yield "broken-utf8", b'<PROPERTIES><VALUE name="MidiChannel" val="5"/>\xff'
    # A processing instruction followed by text, in the file and in a value that the framework
    # parses again when it writes the file: the parser once never returned.
    yield "instruction-in-content", properties(OPTIONS[:1]).replace("<VALUE", "<?p?>b<VALUE", 1)
    yield "instruction-in-value", properties(OPTIONS[:1] + [("x", "&lt;a&gt;&lt;?p?&gt;b&lt;/a&gt;")])
    yield "deep-nesting-in-value", properties(OPTIONS[:1] + [("x", "&lt;a&gt;" * 64)])
    for name, text in dtd_seeds("PROPERTIES", '<PROPERTIES><VALUE name="MidiChannel" val="&a;"/></PROPERTIES>'):
        yield name, text


# ---- skin ------------------------------------------------------------------------------------
SKIN_TYPES = ["Group", "ImgKnob", "ImgButton", "SquareButton", "SingleImgButton", "ImgSlider", "Slider",
              "CustomSlider", "CustomKnob", "ComboBox", "CustomComboBox", "ToggleButton", "RadioButton",
              "TextButton", "Label", "PadXY", "NeedleVuMeter", "Keyboard", "HtmlView", "TableList",
              "ImgSlideSelector", "TextField", "TextEditor", "vuMeter", "ImgAnimation", "SlideMenu",
              "RockerSwitch", "LED"]


def skin(panels, product='Name="Tamber" Code="VLNX" Width="1024" Height="512"'):
    return XML_HEAD + "<Product %s><MainWindow>%s</MainWindow></Product>\n" % (product, panels)


def skin_parameter(n, kind, inner=""):
    return ('<Parameter ID="p_%d" Label="L%d" Type="%s" PosX="%d" PosY="%d" Width="60" Height="40" '
            'Min="0" Max="10" Step="1" Default="2"><%s Text="T" Item="a;b" Color="0xFF808080"%s/></Parameter>'
            % (n, n, kind, 10 + (n % 8) * 70, 10 + (n // 8) * 50, kind, inner))


def skin_seeds():
    yield "product-skin", (HERE.parents[1] / "resources" / "embedded" / "Tamber.xml").read_bytes()
    yield "every-type", skin('<Panel ID="pnl_Main" Name="MAIN" Color="0xFF202020">' + "".join(
        skin_parameter(n, kind) for n, kind in enumerate(SKIN_TYPES)) + "</Panel>")
    yield "pages-and-restrictions", skin(
        '<Panel ID="a" Name="ONE" Background="background.png">' + skin_parameter(0, "CustomKnob")
        + '</Panel><Panel ID="b" Name="TWO" SpecialFunction="AudioMidiSettings" WithCloseButton="True">'
        '<Parameter ID="x" Type="Label" Width="50" Height="20"><Restriction HideIf="Linux"/></Parameter>'
        '</Panel>')
    yield "odd-sizes", skin('<Panel ID="a" Name="A">' + skin_parameter(0, "Slider").replace(
        'Width="60"', 'Width="-5"') + skin_parameter(1, "Keyboard").replace('Height="40"', 'Height="99999"')
        + "</Panel>", product='Name="" Code="" Width="0" Height="-1"')
    yield "not-a-skin", "<Product><MainWindow><Panel"
    for name, text in dtd_seeds("Product", '<Product Width="100" Height="100"><MainWindow>'
                                           '<Panel ID="a" Name="&a;"/></MainWindow></Product>'):
        yield name, text


# ---- the settings file's text form of the processor state ----------------------------------
def stored_block(data):
    """The framework's text form of a memory block: the byte count, ".", six bits a character."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = "".join(format(b, "08b")[::-1] for b in data)
    bits += "0" * (-len(bits) % 6)
    return "%d.%s" % (len(data), "".join(alphabet[int(bits[i:i + 6][::-1], 2)] for i in range(0, len(bits), 6)))


def storedblock_seeds():
    yield "state", stored_block(state_block(state_program(0, PARAMS_A)))
    yield "magic", stored_block(b"VC2!")
    yield "count-too-large", "4000." + stored_block(b"abc").split(".", 1)[1]
    yield "count-overflows", "4294967297.AAAA"
    yield "spaces-and-lines", " 3.AA\nA A"
    yield "outside-alphabet", "6.AB,-/:;<=>?@[]^_`CD"


def main():
    for name, seeds in (("datafile", datafile_seeds), ("bank", bank_seeds),
                        ("state", state_seeds), ("options", options_seeds),
                        ("skin", skin_seeds), ("storedblock", storedblock_seeds)):
        folder = CORPUS / name
        folder.mkdir(parents=True, exist_ok=True)
        for seed_name, content in seeds():
            data = content.encode("utf-8") if isinstance(content, str) else bytes(content)
            (folder / seed_name).write_bytes(data)


if __name__ == "__main__":
    main()
