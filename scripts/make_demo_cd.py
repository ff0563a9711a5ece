#!/usr/bin/env python3
"""Makes the demo world of the menu program in DEMO (made only when missing):

  DEMO/cd/                 an add-on CD: JEDI.GER, one folder per category
                           with its description, GOB or ZIP add-ons and .txt
                           descriptions of single files; UNZDLL.DLL at its root
  DEMO/jk/                 a game folder (EPISODE/, RESOURCE/, Jk.exe)
  DEMO/velmora-registry/   a registry of its own: HKEY_CURRENT_USER holds the
                           program's settings with the game folder above

usage: make_demo_cd.py DEMO --cli TAVRIN-CLI [--engine UNZDLL.DLL] [--program MENU]

The GOB archives are packed by tavrin-cli; the ZIPs are real archives made
here. Descriptions are DOS text (CP850, CRLF) as on a CD of the time. The CD
is built in a temporary folder next to it and renamed into place, so a broken
run leaves no half CD behind. --engine copies the unzip engine onto the CD on
every run (the build may have changed it); --program puts a small launcher
called "menu" on the CD that starts that program on the CD."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

KEY = r"Software\Nimbrel\Velmora\1.0"


def dos_text(text):
    """The description as the CD holds it: CP850 bytes, CRLF line ends."""
    lines = text.strip("\n").split("\n")
    return ("\r\n".join(lines) + "\r\n").encode("cp850")


def stamp(path, when):
    """Sets the file's date to a local time given as (y, m, d, H, M, S)."""
    t = time.mktime(when + (0, 0, -1))
    os.utime(path, (t, t))


def filler(seed, size):
    """Bytes that do not compress, so an archive's size shows in the list."""
    return random.Random(seed).randbytes(size)


# ---------------------------------------------------------------- the CD

GENERAL = """
Willkommen auf der Velmora Add-on CD!

Links w\u00e4hlen Sie einen Ordner, rechts erscheinen seine Add-ons.
Ein Klick auf eine Datei zeigt ihre Beschreibung, ein Doppelklick
(oder die Eingabetaste) installiert die markierten Dateien in Ihr
Spielverzeichnis.

  LEVELS\\MULTI    Mehrspieler-Level (GOB)
  LEVELS\\SINGLE   Einzelspieler-Level
  SKINS           neue Gestalten f\u00fcr Ihre Spielfigur
  ICONS           Symbole f\u00fcr den Desktop
  UTILS           n\u00fctzliche Werkzeuge
  EDITOR          Editoren f\u00fcr eigene Level
  PATCHES         Korrekturen und Erg\u00e4nzungen

Vor der ersten Installation: Klicken Sie auf "Konfiguration" und
w\u00e4hlen Sie Ihr Spielverzeichnis.
"""

# Folder descriptions: relative folder, file name (the lookup ignores case,
# so one of them is spelt in mixed case on purpose), text.
FOLDER_TEXTS = [
    ("LEVELS", "LEVELS.GER", """
Level f\u00fcr einen und f\u00fcr mehrere Spieler.
\u00d6ffnen Sie MULTI oder SINGLE.
"""),
    ("LEVELS/MULTI", "MULTI.GER", """
Mehrspieler-Level als GOB-Dateien, f\u00fcr Abende mit Freunden.
Sie werden in den Ordner EPISODE Ihres Spiels kopiert,
zusammen mit ihrer Textdatei.
"""),
    ("LEVELS/SINGLE", "SINGLE.GER", """
Einzelspieler-Level, als ZIP-Archive gepackt: R\u00e4tsel und lange Wege.
Sie werden in den Ordner EPISODE entpackt.
"""),
    ("SKINS", "Skins.ger", """
Neue Gestalten f\u00fcr Ihre Spielfigur.
Jedes Archiv bekommt einen eigenen Ordner im Spielverzeichnis.
Gr\u00fc\u00dfe an alle Zeichner!
"""),
    ("ICONS", "ICONS.GER", """
Symbole f\u00fcr Ihren Desktop, in den Ordner ICONS entpackt.
"""),
    ("UTILS", "UTILS.GER", """
Kleine Helfer rund ums Spiel: Speicherst\u00e4nde, Tastenbelegung, Statistik.
"""),
    ("EDITOR", "EDITOR.GER", """
Werkzeuge f\u00fcr eigene Level. Sie landen im Ordner EDITOREN.
"""),
    ("PATCHES", "PATCHES.GER", """
Korrekturen und Erg\u00e4nzungen f\u00fcr das Spiel.
LEER.ZIP ist absichtlich leer: so sehen Sie die Meldung f\u00fcr ein
Archiv ohne Dateien.
"""),
]

# GOB add-ons: name, entries (file names inside), companion text or None, date.
GOBS = [
    ("ARENA.GOB", ["arena.jkl", "arena.cog", "arena.mat"], """
Arena der Stille - ein runder Saal f\u00fcr bis zu acht Spieler.
S\u00e4ulen, Br\u00fccken und ein Schacht in der Mitte.
""", (1997, 11, 3, 18, 24, 10)),
    ("CANYON.GOB", ["canyon.jkl", "canyon.cog"], """
Schlucht bei D\u00e4mmerung: weite Spr\u00fcnge, wenig Deckung.
""", (1997, 12, 24, 9, 5, 42)),
    ("FESTUNG.GOB", ["festung.jkl", "festung.cog", "tor.3do"], None, (1998, 1, 1, 0, 0, 0)),
]

# ZIP add-ons: folder, name, entries {name: text or size of filler}, text or None, date.
ZIPS = [
    ("LEVELS/SINGLE", "TEMPEL.ZIP", {"tempel.gob": 48000, "tempel.txt": "Der versunkene Tempel.\r\n"},
     "Der versunkene Tempel: ein langer Weg durch \u00fcberflutete G\u00e4nge.",
     (1997, 10, 9, 14, 3, 7)),
    ("LEVELS/SINGLE", "HOEHLE.ZIP", {"hoehle.gob": 130000, "hoehle.txt": "Die Eish\u00f6hle.\r\n"},
     None, (1998, 2, 14, 20, 30, 0)),
    ("SKINS", "ROBE.ZIP", {"robe.mat": 9000, "robe.cmp": 768, "liesmich.txt": "Eine dunkle Robe.\r\n"},
     "Eine schlichte dunkle Robe mit Kapuze.\nEntpackt nach ROBE im Spielverzeichnis.",
     (1997, 9, 30, 11, 11, 11)),
    ("SKINS", "PILOT.ZIP", {"pilot.mat": 24000, "pilot.3do": 5000}, None, (1997, 10, 2, 8, 15, 30)),
    ("SKINS", "mY sKIN.zip", {"myskin.mat": 1200}, "Der Name zeigt, wie die Liste Namen schreibt.",
     (1998, 3, 1, 12, 0, 0)),
    ("SKINS", "W\u00fcstenl\u00e4ufer.zip", {"wueste.mat": 3100}, None, (1998, 3, 2, 16, 45, 2)),
    ("ICONS", "ICONS1.ZIP", {"icons/schwert.ico": 766, "icons/helm.ico": 766}, None, (1997, 8, 1, 10, 0, 0)),
    ("ICONS", "ICONS2.ZIP", {"icons/stern.ico": 766, "icons/mond.ico": 766, "icons/schiff.ico": 1406},
     "Sterne, Mond und Schiff als Symbole.", (1997, 8, 2, 10, 0, 0)),
    ("UTILS", "SPIELSTAND.ZIP", {"spielstand/sichern.exe": 40000, "spielstand/liesmich.txt": "Sichert Spielst\u00e4nde.\r\n"},
     "Sichert und verwaltet Ihre Spielst\u00e4nde.", (1997, 12, 1, 17, 2, 55)),
    ("UTILS", "TASTEN.ZIP", {"tasten.exe": 22000}, None, (1997, 12, 5, 9, 9, 9)),
    ("EDITOR", "KARTE.ZIP", {"karte/karte.exe": 1300000, "karte/hilfe.txt": "Hilfe zum Karteneditor.\r\n"},
     "Ein Karteneditor f\u00fcr eigene Level.\nGro\u00dfe Datei: etwa 1,3 MB.", (1998, 1, 20, 21, 0, 1)),
    ("EDITOR", "MATWERK.ZIP", {"matwerk.exe": 61000}, "Bearbeitet Texturen (MAT-Dateien).",
     (1998, 1, 22, 7, 30, 0)),
    ("PATCHES", "FIX101.ZIP", {"fix101/liesmich.txt": "Korrektur 1.01.\r\n", "fix101/fix.cog": 2100},
     "Korrektur 1.01: behebt einen Fehler beim Speichern.", (1997, 11, 11, 11, 11, 0)),
    ("PATCHES", "LEER.ZIP", {}, "Ein leeres Archiv.", (1997, 11, 12, 0, 0, 0)),
]

# Files that fit no folder's mask: they stay out of the list.
OTHERS = [
    ("ICONS/LIESMICH.TXT", "Diese Datei erscheint nicht in der Liste.\n"),
    ("LEVELS/MULTI/ALT.ZIP", None),  # a ZIP in a GOB folder
    (".versteckt/GEHEIM.ZIP", None),  # a hidden folder: the folder list leaves it out
]


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for index, (name, content) in enumerate(sorted(entries.items())):
            info = zipfile.ZipInfo(name, date_time=(1997, 10, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            data = filler(index + len(name), content) if isinstance(content, int) else content.encode("cp850")
            z.writestr(info, data)


def pack_gob(cli, path, entries, scratch):
    sources = []
    for name in entries:
        source = os.path.join(scratch, name)
        with open(source, "wb") as f:
            f.write(("# %s, Demo-Inhalt\r\n" % name).encode("ascii") + filler(len(name), 3000))
        sources.append(source)
    result = subprocess.run([cli, "pack", path, *sources], capture_output=True, text=True)
    for source in sources:
        os.remove(source)
    if result.returncode != 0:
        sys.exit("make_demo_cd: %s pack %s failed: %s" % (cli, path, result.stderr.strip() or result.returncode))


def make_cd(cd, cli):
    os.makedirs(cd)
    with open(os.path.join(cd, "JEDI.GER"), "wb") as f:
        f.write(dos_text(GENERAL))
    for folder, name, text in FOLDER_TEXTS:
        os.makedirs(os.path.join(cd, folder), exist_ok=True)
        with open(os.path.join(cd, folder, name), "wb") as f:
            f.write(dos_text(text))
    multi = os.path.join(cd, "LEVELS", "MULTI")
    with tempfile.TemporaryDirectory() as scratch:
        for name, entries, text, when in GOBS:
            pack_gob(cli, os.path.join(multi, name), entries, scratch)
            stamp(os.path.join(multi, name), when)
            if text:
                # The companion text: copied with the GOB, and the file's description.
                txt = os.path.join(multi, name[:-4] + ".TXT")
                with open(txt, "wb") as f:
                    f.write(dos_text(text))
    for folder, name, entries, text, when in ZIPS:
        path = os.path.join(cd, folder, name)
        write_zip(path, entries)
        stamp(path, when)
        if text:
            with open(os.path.join(cd, folder, name.rsplit(".", 1)[0] + ".txt"), "wb") as f:
                f.write(dos_text(text))
    for relative, text in OTHERS:
        path = os.path.join(cd, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if text is None:
            write_zip(path, {"alt.txt": "alt\r\n"})
        else:
            with open(path, "wb") as f:
                f.write(dos_text(text))


# ---------------------------------------------------------------- game and registry

def make_game(jk):
    for folder in ("EPISODE", "RESOURCE"):
        os.makedirs(os.path.join(jk, folder), exist_ok=True)
    with open(os.path.join(jk, "Jk.exe"), "wb") as f:
        f.write(b"MZ demo stand-in, not a program\r\n")


def reg_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def make_registry(folder, jk):
    os.makedirs(folder, exist_ok=True)
    hive = os.path.join(folder, "HKEY_CURRENT_USER.reg")
    if os.path.exists(hive):
        return
    game = jk.rstrip("/") + "/"
    lines = [
        "Windows Registry Editor Version 5.00",
        "",
        "[HKEY_CURRENT_USER\\%s]" % KEY,
        '"Jedi_path"=%s' % reg_string(game),
        '"Jedi_exe"="Jk.exe"',
        '"Jedi_param"=""',
        '"lang_ext"=".GER"',
        '"cd_change"=dword:00000001',
        '"start"=dword:00000000',
        "",
    ]
    with open(hive + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
    os.replace(hive + ".tmp", hive)


def write_launcher(cd, program):
    path = os.path.join(cd, "menu")
    with open(path, "w", encoding="utf-8") as f:
        f.write('#!/bin/sh\n# Starts the menu program on this CD.\nexec "%s" "$(dirname "$0")"\n'
                % program.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$").replace("`", "\\`"))
    os.chmod(path, 0o755)


where = [""]  # the demo folder, for messages about failures without a file name


def main():
    parser = argparse.ArgumentParser(description="Makes the menu program's demo CD, game folder and registry.")
    parser.add_argument("demo", help="folder that receives cd/, jk/ and velmora-registry/")
    parser.add_argument("--cli", required=True, help="tavrin-cli, which packs the GOB archives")
    parser.add_argument("--engine", help="the unzip engine to put on the CD as UNZDLL.DLL")
    parser.add_argument("--program", help="the menu program that the CD's launcher starts")
    args = parser.parse_args()

    demo = os.path.abspath(args.demo)
    where[0] = demo
    try:
        demo.encode("utf-8")
    except UnicodeEncodeError:
        sys.exit("make_demo_cd: %r: the registry keeps paths as UTF-8 text; choose a folder whose name is UTF-8"
                 % demo)
    cd, jk = os.path.join(demo, "cd"), os.path.join(demo, "jk")
    if os.path.lexists(cd) and not os.path.isdir(cd):
        sys.exit("make_demo_cd: %s is not a folder; move it away to make the demo CD" % cd)
    if not os.path.isdir(cd):
        if not (os.path.isfile(args.cli) and os.access(args.cli, os.X_OK)):
            sys.exit("make_demo_cd: %s: tavrin-cli is missing or not a program; build it first" % args.cli)
        os.makedirs(demo, exist_ok=True)
        building = tempfile.mkdtemp(prefix=".cd-", dir=demo)
        try:
            make_cd(os.path.join(building, "cd"), os.path.abspath(args.cli))
            os.rename(os.path.join(building, "cd"), cd)
        finally:
            shutil.rmtree(building, ignore_errors=True)
        print("Demo CD made: %s" % cd)
    make_game(jk)
    make_registry(os.path.join(demo, "velmora-registry"), jk)
    if args.engine:
        if not os.path.isfile(args.engine):
            sys.exit("make_demo_cd: %s: the unzip engine is missing or not a file; build it first" % args.engine)
        shutil.copyfile(args.engine, os.path.join(cd, "UNZDLL.DLL.tmp"))
        os.replace(os.path.join(cd, "UNZDLL.DLL.tmp"), os.path.join(cd, "UNZDLL.DLL"))
    if args.program:
        write_launcher(cd, os.path.abspath(args.program))


if __name__ == "__main__":
    try:
        main()
    except OSError as error:
        # A full disk, a read-only folder, a name the file system refuses.
        sys.exit("make_demo_cd: %s: %s" % (error.filename or where[0], error.strerror or error))
