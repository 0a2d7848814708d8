#!/usr/bin/env python3
"""Writes the characters the browser build's font must hold (for fonttools' subsetter): every
printable ASCII character (numbers, the debug overlay, names typed into texts), the Latin-1
letters, the Turkish letters, and every other character that appears in the game's data or its
code (captions, chapter names, formatted texts).

Usage: font_text.py OUTPUT ROOT..."""
import os
import sys

EXTENSIONS = (".json", ".cpp", ".h", ".txt")


def characters(roots):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= {chr(c) for c in range(0xA0, 0x100)}
    chars |= set("ÇçĞğİıÖöŞşÜü…–—‘’“”•€×")
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if not name.endswith(EXTENSIONS):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    chars |= {c for c in f.read() if ord(c) >= 0xA0}
    return "".join(sorted(chars))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    text = characters(sys.argv[2:])
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
