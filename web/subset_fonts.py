#!/usr/bin/python3
"""Packs only the characters the game's texts use, for the browser build: the main face keeps
those it has, and the fallback face gives the rest (Chinese and Japanese in the policy texts).

  subset_fonts.py MAIN.ttf FALLBACK.ttf OUT_MAIN.ttf OUT_FALLBACK.ttf TEXT_FILE_OR_FOLDER...

Every character of the text files counts (the XML texts and tables, and the source files, which
hold the built-in string tables), with printable ASCII always. Needs Debian's python3-fonttools.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The engine looks for a Japanese kana in a fallback face before using it.
PROBE = 0x3042
TEXT_SUFFIXES = ('.xml', '.cpp', '.h', '.txt')


def characters(paths):
    found = set(range(0x20, 0x7F))
    for top in paths:
        files = [top]
        if os.path.isdir(top):
            files = [os.path.join(d, f) for d, _, names in os.walk(top) for f in names
                     if f.endswith(TEXT_SUFFIXES)]
        for name in files:
            with open(name, encoding='utf-8') as f:
                found.update(ord(c) for c in f.read() if ord(c) >= 0x20)
    return found


def cut(source, keep, out):
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(keep))
    subsetter.subset(font)
    subset.save_font(font, out, options)


def main(argv):
    if len(argv) < 6:
        sys.exit('usage: subset_fonts.py MAIN.ttf FALLBACK.ttf OUT_MAIN.ttf OUT_FALLBACK.ttf TEXTS...')
    main_face, fallback_face, out_main, out_fallback = argv[1:5]
    wanted = characters(argv[5:])
    has = set(TTFont(main_face).getBestCmap())
    fallback_has = set(TTFont(fallback_face).getBestCmap())
    rest = {c for c in wanted - has if c in fallback_has} | {PROBE}
    cut(main_face, wanted & has, out_main)
    cut(fallback_face, rest, out_fallback)
    missing = sorted(wanted - has - fallback_has)
    print('subset_fonts: %d characters from %s, %d from %s%s' % (
        len(wanted & has), os.path.basename(main_face), len(rest), os.path.basename(fallback_face),
        '; in neither: ' + ' '.join('U+%04X' % c for c in missing[:12]) if missing else ''))


if __name__ == '__main__':
    main(sys.argv)
