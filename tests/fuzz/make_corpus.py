#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (corpus/<target>/) from the fixtures the
tests use: the example shop, its files, the boards' drop files, the keys of a
browse and an order. Each seed is laid out as its target reads its input (see
the comment above each target's LLVMFuzzerTestOneInput). Run it again after a
fixture changes; the fuzzers only read the files."""
import os
import pathlib

here = pathlib.Path(__file__).resolve().parent
shop = here.parent.parent / "examples" / "shop"


def piece(b):
    b = b[:255]
    return bytes([len(b)]) + b


def pieces(chunks):
    return b"".join(piece(c) for c in chunks)


def lines(items, eol=b"\r\n"):
    return b"".join(i.encode("latin-1") + eol for i in items)


def write(target, name, data):
    folder = here / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


config = (shop / "vendaric.cfg").read_bytes()
program = b"".join(config.splitlines(keepends=True)[4:])
browse = [b" ", b"2", b"A", b" ", b"1", b"Q", b"y"]
order = [b" ", b"1", b"y", b"Ada Lovelace\r", b"555-0100\r", b"12 Main Street\r",
         b"HeronTerm\r", b"4111 1111 1111 1111\r", b"12/27\r", b"y", b" ", b"Q", b"y"]

write("config_reader_fuzz", "shop", program)
write("config_reader_fuzz", "ends-early", program[:400])
write("catalogue_fuzz", "shop", b"\x00" + program)
write("catalogue_fuzz", "shop-walked", bytes([len(browse)]) + pieces(browse) + program)

door_sys = ["COM1:", "38400", "8", "3", "38400", "Y", "N", "Y", "Y", "Ada Lovelace",
            "London, UK", "555-201-3344", "555-201-9988", "SECRET", "50", "12", "12/20/26",
            "2700", "45", "GR", "24", "N", "1,2,3", "1", "12/31/27", "7", "Z", "0", "0",
            "0", "9999", "01/01/70", "C:\\BBS\\", "C:\\BBS\\GEN\\", "Sam Sysop", "Countess",
            "00:00", "Y", "N", "Y", "7", "0", "12/20/26", "09:30", "08:00", "100", "0", "0",
            "0", "a comment", "4", "9"]
dor_info = ["Blue Heron BBS", "SAM", "SYSOP", "COM2", "19200 BAUD,N,8,1", "0",
            "GRACE", "HOPPER", "ARLINGTON, VA", "1", "50", "42", "-1"]
call_info = ["Grace Hopper", "3", "Arlington", "50", "25", "MONO", "PW", "12", "0", "09:30",
             "09:30 12/22/26", "A", "0", "0", "0", "0", "703-555-0142", "12/22/26 09:30",
             "EXPERT", "Zmodem", "12/20/26", "10", "24", "100", "0", "0", "8", "REMOTE",
             "COM1", "01/01/70", "9600", "TRUE", "Normal Connection", "12/22/26 09:30", "4", "1"]
sf_doors = ["17", "Grace Hopper", "PW", "Grace", "14400", "1", "33", "34200", "C:\\SF", "FALSE",
            "50", "0", "0", "60", "33000", "0", "FALSE", "FALSE", "FALSE", "38400", "TRUE",
            "1", "1", "2", "10", "0", "1000", "0", "0", "0", "(703) 555-0142", "Arlington, VA"]
door32 = ["2", "5", "115200", "Mystic 1.12 A47", "1", "Grace Hopper",
          "Amazing Grace", "50", "45", "1", "4"]
chain = ["1", "AMAZING GRACE", "Grace Hopper", "", "45", "F", "      0.00", "12/20/26", "80",
         "25", "50", "0", "0", "1", "1", "    3600.00", "gfiles/", "data/", "log", "38400",
         "1", "Blue Heron BBS", "Sam Sysop", "34200", "120", "0", "0", "0", "0", "8N1",
         "38400", "0", "N", "N", "N", "", ""]


def pcboard():
    b = bytearray(b" " * 128)
    def put(at, text, width):
        b[at:at + width] = text.ljust(width)[:width]
    put(0, b"-1", 2); put(2, b" 0", 2); put(4, b"-1", 2); put(6, b" 0", 2); put(9, b"-1", 2)
    b[11] = ord("Y"); b[12] = ord("A")
    put(13, b"38400", 5); put(18, b"14400", 5); put(25, b"GRACE", 15); put(84, b"GRACE HOPPER", 25)
    b[109] = 40; b[110] = 0; b[111] = 3; b[125] = ord("1")
    return bytes(b)


def users_sys():
    b = bytearray(258)
    b[0] = 145
    b[40:40 + 12] = b"GRACE HOPPER"
    b[104:104 + 12] = b"703-555-0142"
    b[118:118 + 12] = b"703-555-0199"
    return bytes(b)


write("drop_file_fuzz", "door-sys", b"\x01" + lines(door_sys))
write("drop_file_fuzz", "door-sys-lf", b"\x01" + lines(door_sys, b"\n"))
write("drop_file_fuzz", "dorinfo", b"\x02" + lines(dor_info))
write("drop_file_fuzz", "callinfo", b"\x05" + lines(call_info))
write("drop_file_fuzz", "sfdoors", b"\x04" + lines(sf_doors))
write("drop_file_fuzz", "pcboard", b"\x03" + piece(users_sys()[:255]) + pcboard())
write("drop_file_fuzz", "door32", b"\x00" + lines(door32, b"\n"))
write("drop_file_fuzz", "chain", b"\x06" + lines(chain, b"\n"))

iac = b"\xff"
write("telnet_fuzz", "board", b"\x00" + pieces([b"1y" + iac + b"\xfb\x01", b"Ada\r\n"]))
write("telnet_fuzz", "raw", b"\x01" + pieces([iac + b"\xfd\x01" + iac + b"\xfb\x03",
                                              iac + b"\xfa\x18\x00ANSI" + iac + b"\xf0",
                                              b"x" + iac + iac + b"y" + iac, b"\xf1\r\x00"]))

write("key_decoder_fuzz", "keys", b"\x00" + pieces([b"1", b"y", b"Ada\r", b"\n", b"\x1b[A",
                                                   b"\x1b[12;40R", b"\x08\x7f", b"\x1bOP"]))
write("key_decoder_fuzz", "utf8", b"\x01" + pieces(["é─".encode(), b"\xe2\x94", b"\x80\r\x00"]))
write("key_decoder_fuzz", "lone-escape", b"\x02" + pieces([b"\x1b", b"[", b"2~", b"\x1b"]))

write("line_input_fuzz", "answers", b"\x00" + piece(b"\x05\x06\x07\x08")
      + pieces([b"Ada Lovelace\r", b"555-0100\r", b"4111\x08\x081111\r", b"12/27\r"]))
write("line_input_fuzz", "utf8-masked", b"\x03" + piece(b"\x05")
      + pieces(["Zoë Ünger\r".encode(), b"x" * 200 + b"\r"]))

items = sorted((shop / "items").iterdir())
for f in [f for f in items if f.suffix == ".ans"] + [f for f in items if f.suffix == ".txt"][:3]:
    data = f.read_bytes()
    write("ansi_file_fuzz", f.name + "-cp437", b"\x00" + pieces([data[i:i + 200] for i in range(0, len(data), 200)]))
    write("ansi_file_fuzz", f.name + "-utf8", b"\x01" + pieces([data[i:i + 200] for i in range(0, len(data), 200)]))
write("ansi_file_fuzz", "codes", b"\x00" + pieces([b"\x1b[2J\x1b[1;33;44mHi\x1b[0m", b"\x1b[5;10H\xdb\xb0",
                                                  b"\x1b[s\x1b[10C\x1b[u\x1b[K", b"\x1b[?7h\x1b[", b"2J"]))
write("ansi_file_fuzz", "out-of-order", b"\x00" + pieces([b"a\x1b[ -25tb\x1b[?25l\x1b[3;1H"]))
write("ansi_file_fuzz", "plain", b"\x02" + pieces([b"\x1b[1mBold\x1b[m\r\n\tTab\x08"]))

write("call_fuzz", "browse", b"\x00" + pieces(browse))
write("call_fuzz", "order-cp437", b"\x00" + pieces(order))
write("call_fuzz", "order-utf8", b"\x01" + pieces(order))
write("call_fuzz", "order-telnet", b"\x02" + pieces([iac + b"\xfd\x01"] + order))
write("call_fuzz", "order-plain", b"\x04" + pieces(order))

# Order logs as the door writes them (docs/order-log.md), the example shop's
# questions answered, then cut where a full disk or a size limit cuts a save.
rule = "*" * 74


def record(name, phone, stamp, answers=None, ending=None):
    head = [rule, " %s  | %s" % (stamp, name), " Phone: " + phone, " "]
    if ending is not None:
        return lines(head + [ending, rule])
    body = []
    for prompt, answer in answers:
        body += [prompt, answer]
    return lines(head + body + [rule])


questions = ["Your full name for shipping:", "Daytime telephone number:",
             "Shipping address (street, city, state and ZIP):",
             "Catalogue items and quantities you want:",
             "Card number (Visa, MasterCard or Discover):", "Card expiry date:"]
ada = record("Ada Lovelace", "555-0100", "12-22-2026 / (09:30:00)",
             list(zip(questions, ["Ada Lovelace", "555-0100", "12 Main Street", "HT x1",
                                  "4111 1111 1111 1111!!! - OK", "12/27"])))
bob = record("Bob", "555-0101", "12-22-2026 / (09:31:00)",
             list(zip(questions, ["Bob", "555-0101", "4111/1111/1111/1111 Elm St", "\x82 4111",
                                  "5105 1051 0510 5101!!! - ERROR IN CARD NUMBER", "01/28"])))
aborted = record("Carl", "", "12-22-2026 / (09:32:00)", ending="Aborted by user...")
ended = record("Dee", "555-0103", "12-22-2026 / (09:33:00)", ending="Call ended before the order was saved...")
log = ada + bob + aborted + ended
cuts = {"stamp-23": 74 + 2 + 23, "stamp-27": 74 + 2 + 27, "card": ada.index(b"1111 1111!!!"),
        "verdict": ada.index(b"!!! - OK") + 4, "rule": len(ada) - 30}
for target, choice in (("order_log_fuzz", b"\x00"), ("order_log_masking_fuzz", b"")):
    write(target, "log", choice + log)
    write(target, "log-lf", choice + log.replace(b"\r\n", b"\n"))
    write(target, "log-cr", choice + log.replace(b"\r\n", b"\r"))
    for what, at in cuts.items():
        write(target, "cut-" + what, choice + ada[:at])
        write(target, "cut-" + what + "-then-next", choice + ada[:at] + b"\r\n" + bob)
    write(target, "glued", choice + ada[:cuts["card"]] + bob + aborted)

# A card answer's line: in the clear with either verdict, sealed (to a key
# the target does not hold), and in the sealed form with a seal too short.
sealed = b"2wKkihhYP8G1b8wprxDyDsXA0Zc2Cc+eTtR1MP+X4TIGbEaqQZZpsP3Bx0/9pehLgt/XMhEvQO5fQd9nXbQQmhgw2Q=="
write("sealed_card_fuzz", "clear_ok", b"4111 1111 1111 1111!!! - OK")
write("sealed_card_fuzz", "clear_error", b"1234-5678-9012-3456!!! - ERROR IN CARD NUMBER")
write("sealed_card_fuzz", "sealed_ok", b"SEALED " + sealed + b" ending 1111!!! - OK")
write("sealed_card_fuzz", "sealed_short", b"SEALED QUJD ending 1111!!! - OK")
