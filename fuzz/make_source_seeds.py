#!/usr/bin/env python3
"""Writes the source text reader's seed corpus: the four forms this program writes and the hand
edits it reads, each behind the fuzz target's first byte (bit 0: a size follows in two bytes).
Run from this folder: python3 make_source_seeds.py corpus-source"""
import os
import sys

save_c = "str[]={\n0x01,0x00,\n0xff,0x03,\n};\n"
save_basic = "str0$=chr$(1)+chr$(0)\nstr1$=chr$(255)+chr$(3)\n"
export_c = "char icon[]={\n0x01,0x00,\n0xff,0x03};\nshow_image(59,31,10,2,icon);\n"
export_basic = ("icon_0$=chr$(1)+chr$(0)\nshow_image(59,31,10,1,icon_0$)\n"
                "icon_1$=chr$(255)+chr$(3)\nshow_image(59,32,10,1,icon_1$)\n")
seeds = {
    "save_c": b"\x00" + save_c.encode(),
    "save_basic": b"\x02" + save_basic.encode(),
    "export_c": b"\x04" + export_c.encode(),
    "export_basic": b"\x06" + export_basic.encode(),
    "save_c_sized": b"\x01\x09\x01" + b"str[]={1,0,255,3}",
    "hand_edits_c": b"\x08" + ("\xef\xbb\xbf// logo\r\nconst unsigned char logo[4] = { 010, 0X0,"
                               " /* x */ 255,\r 3, };").encode("latin-1"),
    "hand_edits_basic": b"\x0a" + b"a$ = CHR$(&H1) + chr$(0);\na$=chr$(255)+chr$(3)\n"
                                  b"show_image(-3,0,10,1,a$)\nshow_image(-3,1,10,1,a$)",
    "utf16": b"\x00" + "\ufeffstr[]={1,2}".encode("utf-16-le"),
    "ragged": b"\x00" + b"str[]={1,2,\n3}",
    "open_comment": b"\x00" + b"str[]={1 /* 2",
}
out = sys.argv[1] if len(sys.argv) > 1 else "corpus-source"
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".txt"), "wb") as f:
        f.write(data)
