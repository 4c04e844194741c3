#!/usr/bin/env python3
"""End-to-end tests of sorvane_linux: the real program on fixture trees, with fake
commands first on PATH, or on this machine's own /proc.

    bout_en_bout.py MOTEUR GROUPE

GROUPE is one of the names of GROUPES below. SORVANE_REECRIRE_ATTENDUS=1 rewrites
the golden files of the scenarios instead of comparing with them.
"""

import json
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
from datetime import date, datetime

ICI = os.path.dirname(os.path.abspath(__file__))
ATTENDUS = os.path.join(ICI, "attendus")
SAUTE = 77  # ctest SKIP_RETURN_CODE

ETIQUETTES = {
    "fr": ["Identification de la machine", "Programmes actifs", "Memoire vive",
           "Navigateur Internet", "Redemarrage necessaire", "Bridage thermique",
           "Arrets anormaux", "Espace disque", "Batterie", "Programmes au demarrage",
           "Refroidissement", "Integrite des paquets", "Assemblage du bilan"],
    "en": ["Identifying the machine", "Active programs", "Working memory (RAM)", "Web browser",
           "Restart required", "Thermal throttling", "Abnormal shutdowns", "Disk space",
           "Battery", "Startup programs", "Cooling", "Package integrity",
           "Assembling the report"],
}

ETAPES = ["Identification de la machine", "Mesure de l'activite des programmes",
          "Verification de la memoire", "Verification des navigateurs Internet",
          "Verification du besoin de redemarrage", "Recherche de signes de surchauffe",
          "Recherche d'arrets anormaux", "Verification du disque",
          "Verification de la batterie",
          "Inventaire des programmes lances a l'ouverture de session",
          "Analyse croisee chaleur / charge de travail",
          "Verification de l'integrite des paquets"]

MOTIF_THERMIQUE = "thermal.*throttl|throttl.*thermal|temperature above threshold"
MOTIF_EXTINCTION = "Reached target (Power-Off|Reboot|Shutdown)|System is powering down|Started Reboot"


class Echec(Exception):
    pass


def verifier(condition, message):
    if not condition:
        raise Echec(message)


# ---------------------------------------------------------------- fixtures

def ecrire(racine, chemin, contenu, mode=0o644):
    complet = os.path.join(racine, chemin.lstrip("/"))
    os.makedirs(os.path.dirname(complet), exist_ok=True)
    with open(complet, "wb") as f:
        f.write(contenu if isinstance(contenu, bytes) else contenu.encode())
    os.chmod(complet, mode)
    return complet


def ligne_stat(pid, nom, utime=0, stime=0):
    """A /proc/<pid>/stat line; utime and stime are the kernel's fields 14 and 15."""
    nom = nom if isinstance(nom, bytes) else nom.encode()
    reste = f" S 1 {pid} {pid} 0 -1 4194304 120 0 3 0 {utime} {stime} 0 0 20 0 1 0 42 9000000 300"
    return b"%d (" % pid + nom + b")" + reste.encode() + b"\n"


def processus(racine, pid, nom, cmdline=None, vmrss_ko=None):
    ecrire(racine, f"/proc/{pid}/stat", ligne_stat(pid, nom))
    if cmdline is not None:
        ecrire(racine, f"/proc/{pid}/cmdline", b"\0".join(cmdline) + b"\0")
    if vmrss_ko is not None:
        nom_court = nom if isinstance(nom, bytes) else nom.encode()
        ecrire(racine, f"/proc/{pid}/status",
               b"Name:\t" + nom_court + b"\nVmPeak:\t 9999 kB\nVmRSS:\t %d kB\nThreads:\t4\n" % vmrss_ko)


def script(dossier, nom, corps):
    """A fake command: plain /bin/sh using builtins only, so that its PATH needs nothing."""
    return ecrire(dossier, nom, "#!/bin/sh\n" + corps, 0o755)


def portable(racine, maison, outils, maintenant):
    """A four-year-old laptop in poor shape: worn battery, memory short and compressed,
    slow processor, pending restart, a heavy Chrome, a failing drive, altered packages."""
    ecrire(racine, "/proc/meminfo",
           "MemTotal:        8000000 kB\nMemFree:          120000 kB\n"
           "MemAvailable:     650000 kB\nBuffers:           1 kB\nCommitted_AS:    9000000 kB\n"
           "HugePages_Total:       0\n")
    ecrire(racine, "/proc/swaps",
           "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
           "/dev/zram0                              partition\t4000000\t\t2900000\t\t100\n"
           "/swapfile                               file\t\t2000000\t\t2000000\t\t-2\n")
    ecrire(racine, "/proc/uptime", "1067040.00 1900000.00\n")
    ecrire(racine, "/proc/cpuinfo",
           "processor\t: 0\nvendor_id\t: GenuineIntel\n"
           "model name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n\n"
           "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n")
    ecrire(racine, "/proc/sys/kernel/osrelease", "6.1.0-28-amd64\n")
    processus(racine, 1, "systemd", [b"/sbin/init", b"splash"], 12000)
    processus(racine, 1200, "chrome", [b"/opt/google/chrome/chrome"], 1500000)
    for pid, rss in ((1201, 1000000), (1202, 700000)):
        processus(racine, pid, "chrome", [b"/opt/google/chrome/chrome", b"--type=renderer",
                                          b"--lang=fr"], rss)
    processus(racine, 1300, "chrome-sandbox", [b"/opt/google/chrome/chrome-sandbox"], 900000)
    processus(racine, 1500, "(sd-pam)", [b"(sd-pam)"])
    # Invalid UTF-8 in a process name and command line must not spoil the document.
    processus(racine, 1600, b"\xff\xfeappli \xc3", [b"/usr/bin/\xff\xfe", b"\xc0\x80"], 5000)
    os.makedirs(os.path.join(racine, "proc/1700"))  # ended between listing and reading
    os.makedirs(os.path.join(racine, "proc/self"))

    bat = "/sys/class/power_supply/BAT0/"
    ecrire(racine, "/sys/class/power_supply/AC/online", "0\n")
    ecrire(racine, bat + "energy_full", "30000000\n")
    ecrire(racine, bat + "energy_full_design", "50000000\n")
    ecrire(racine, bat + "capacity", "80\n")
    ecrire(racine, bat + "status", "Discharging\n")
    ecrire(racine, "/sys/class/dmi/id/sys_vendor", "Dell Inc.\n")
    ecrire(racine, "/sys/class/dmi/id/product_name", b"Latitude 7490 \xff\n")
    ecrire(racine, "/sys/class/dmi/id/bios_date", "03/15/2019\n")
    ecrire(racine, "/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "1200000\n")
    ecrire(racine, "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n")
    ecrire(racine, "/etc/os-release",
           'NAME="Debian GNU/Linux"\nPRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nID=debian\n')
    ecrire(racine, "/var/run/reboot-required", "*** System restart required ***\n")

    entree = "[Desktop Entry]\nType=Application\nName={0}\nExec={0}\n"
    for nom in ("at-spi", "gnome-keyring", "nm-applet", "print-applet", "blueman", "tracker"):
        ecrire(racine, f"/etc/xdg/autostart/{nom}.desktop", entree.format(nom))
    ecrire(racine, "/etc/xdg/autostart/geoclue.desktop",
           entree.format("geoclue") + "X-GNOME-Autostart-enabled=false\n")
    autostart = os.path.join(maison, ".config/autostart")
    ecrire(autostart, "tracker.desktop", entree.format("tracker") + "  Hidden=True \n")
    for nom in ("dropbox", "slack", "steam"):
        ecrire(autostart, f"{nom}.desktop", entree.format(nom))
    ecrire(autostart, "discord.desktop", entree.format("discord") + "X-GNOME-Autostart-enabled=false\n")
    ecrire(autostart, "notes.txt", "pas une entree\n")

    # The newest Preferences decides: the older profile says "on".
    chrome = os.path.join(maison, ".config/google-chrome")
    ancien = ecrire(chrome, "Default/Preferences",
                    '{"performance_tuning":{"high_efficiency_mode":{"state":2}}}')
    recent = ecrire(chrome, "Profile 1/Preferences",
                    '{"browser":{"x":1},"performance_tuning":{"high_efficiency_mode":'
                    '{ "enabled_at": "1", "state" : 0 }}}')
    os.utime(ancien, (maintenant - 86400, maintenant - 86400))
    os.utime(recent, (maintenant - 60, maintenant - 60))

    jour = 86400 * 1000000
    us = int(maintenant * 1000000)
    demarrages = [{"index": -4, "boot_id": "a", "first_entry": us - 41 * jour, "last_entry": us - 40 * jour},
                  {"index": -3, "boot_id": "b", "first_entry": us - 11 * jour, "last_entry": us - 10 * jour},
                  {"index": -2, "boot_id": "c", "first_entry": us - 6 * jour, "last_entry": us - 5 * jour},
                  {"index": -1, "boot_id": "d", "first_entry": us - 3 * jour, "last_entry": us - 2 * jour},
                  {"index": 0, "boot_id": "e", "first_entry": us - 2 * jour, "last_entry": us}]
    # Starts -3 and -1 ended cleanly, -2 did not; -4 is too old to be looked at and
    # would count if it were.
    script(outils, "journalctl", f"""\
if [ "$*" = "--list-boots -o json --no-pager" ]; then
  printf '%s\\n' '{json.dumps(demarrages)}'
  exit 0
fi
if [ "$1 $2" = "-k --since=-14days" ] && [ "$3" = "-g" ] && [ "$4" = '{MOTIF_THERMIQUE}' ] \\
   && [ "$5 $6 $7 $8" = "--no-pager -q -o cat" ]; then
  printf 'CPU0: Core temperature above threshold, cpu clock throttled\\n\\n'
  printf 'CPU1: Package temperature above threshold, cpu clock throttled \\377\\n'
  printf 'thermal thermal_zone0: throttling\\nthermal thermal_zone1: throttling\\n   \\n'
  printf 'CPU0: Core temperature above threshold, cpu clock throttled\\n'
  exit 0
fi
if [ "$1" = "-b" ] && [ "$3" = "-g" ] && [ "$4" = '{MOTIF_EXTINCTION}' ]; then
  case "$2" in
    -3|-1) printf 'Reached target Power-Off.\\n'; exit 0 ;;
    *) exit 1 ;;
  esac
fi
echo "journalctl factice : arguments inattendus : $*" >&2
exit 2
""")
    script(outils, "findmnt", """\
if [ "$*" = "-n -o SOURCE /" ]; then printf '/dev/nvme0n1p2\\n'; exit 0; fi
exit 1
""")
    # Only the whole drive is asked about; invalid bytes elsewhere in the answer must
    # not hide its verdict.
    script(outils, "smartctl", """\
if [ "$*" = "-H -j /dev/nvme0n1" ]; then
  printf '{"device":{"name":"/dev/nvme0n1","info_name":"\\377\\376"},'
  printf '"smart_status":{"passed":false}}\\n'
  exit 8
fi
printf '{}\\n'
exit 2
""")
    script(outils, "apt", "exit 0\n")
    script(outils, "dnf", "exit 0\n")  # apt comes first
    script(outils, "debsums", """\
if [ "$*" = "-s" ]; then
  printf '/usr/lib/x86_64-linux-gnu/libfoo.so.1\\n\\n/usr/share/doc/bar/\\377README\\n'
  echo "debsums: missing file /usr/share/baz (from baz package)" >&2
  exit 2
fi
exit 3
""")


def fixe(racine, maison, outils, maintenant):
    """A healthy desktop machine without firmware data and without any of the tools."""
    ecrire(racine, "/proc/meminfo",
           "MemTotal:       16384000 kB\nMemAvailable:   10485760 kB\nCommitted_AS:    4000000 kB\n")
    ecrire(racine, "/proc/uptime", "302400.00 100.00\n")
    ecrire(racine, "/proc/cpuinfo", "processor\t: 0\nflags\t\t: fpu vme\n")
    ecrire(racine, "/proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n/dev/sda3 partition 1000 900 -2\n")
    processus(racine, 1, "systemd", [b"/sbin/init"], 12000)
    os.makedirs(os.path.join(racine, "sys/class/power_supply/AC"))
    os.makedirs(maison, exist_ok=True)


SCENARIOS = {
    "portable": portable,
    "fixe": fixe,
}


# ---------------------------------------------------------------- running

class Banc:
    """One temporary folder with a fixture root, a home, a PATH folder and an output folder."""

    def __init__(self):
        self.dossier = tempfile.mkdtemp(prefix="sorvane-e2e-")
        self.racine = os.path.join(self.dossier, "racine")
        self.maison = os.path.join(self.dossier, "maison")
        self.outils = os.path.join(self.dossier, "outils")
        self.sortie = os.path.join(self.dossier, "sortie")
        for d in (self.racine, self.maison, self.outils):
            os.makedirs(d)

    def environnement(self, racine=True):
        env = {"PATH": self.outils, "HOME": self.maison, "LANG": "C.UTF-8",
               "TZ": os.environ.get("TZ", "UTC")}
        for cle in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if cle in os.environ:
                env[cle] = os.environ[cle]
        if racine:
            env["SORVANE_RACINE"] = self.racine
        return env

    def fermer(self):
        shutil.rmtree(self.dossier, ignore_errors=True)


def lancer(moteur, arguments, env, delai=60):
    return subprocess.run([moteur] + arguments, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=delai)


def lignes_progres(sortie):
    return [l for l in sortie.decode().splitlines() if l.startswith("PROGRES|")]


def verifier_progres(resultat, langue, nombre=13):
    attendues = [f"PROGRES|{i + 1}|13|{e}" for i, e in enumerate(ETIQUETTES[langue][:nombre])]
    obtenues = lignes_progres(resultat.stdout)
    verifier(obtenues == attendues, f"lignes de progression :\n{obtenues}\nattendu :\n{attendues}")


def verifier_etapes(resultat, laptop):
    attendues = [f"  ... {e}" for e in ETAPES if laptop or e != "Verification de la batterie"]
    obtenues = [l for l in resultat.stderr.decode().splitlines() if l.startswith("  ... ")]
    verifier(obtenues == attendues, f"lignes d'etape :\n{obtenues}\nattendu :\n{attendues}")


def verifier_entrelacement(moteur, banc, langue, laptop):
    """Both streams in one pipe: each step line comes just before its progress line,
    except the battery's, which follows it."""
    r = subprocess.run([moteur, "--duree-echantillon", "0", "--sans-pause", "--dossier-sortie",
                        os.path.join(banc.dossier, "entrelace"), "--langue", langue],
                       env=banc.environnement(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=60)
    attendues = []
    for i, etiquette in enumerate(ETIQUETTES[langue]):
        etape = ETAPES[i] if i < len(ETAPES) else None
        progres = f"PROGRES|{i + 1}|13|{etiquette}"
        if i == 8:
            attendues += [progres] + ([f"  ... {etape}"] if laptop else [])
        else:
            attendues += ([f"  ... {etape}"] if etape else []) + [progres]
    obtenues = r.stdout.decode().splitlines()[:-1]
    verifier(obtenues == attendues, f"ordre des lignes :\n{obtenues}\nattendu :\n{attendues}")


def fichiers_rapport(dossier):
    if not os.path.isdir(dossier):
        return []
    return sorted(f for f in os.listdir(dossier) if f.startswith("Diagnostic-"))


def rapport_ecrit(resultat, dossier, debut, fin):
    """Checks the two files of one run and the line that names them; returns their bytes."""
    hote = socket.gethostname()
    noms = fichiers_rapport(dossier)
    verifier(len(noms) == 2, f"deux fichiers attendus dans {dossier}, trouve {noms}")
    base = noms[0][:-len(".json")]
    verifier(noms == [base + ".json", base + ".txt"], f"noms differents : {noms}")
    m = re.fullmatch(r"Diagnostic-(.+)-(\d{4}-\d\d-\d\d_\d{4})", base)
    verifier(m and m.group(1) == hote, f"nom de base {base}")
    minutes = {datetime.fromtimestamp(t).strftime("%Y-%m-%d_%H%M") for t in (debut, fin)}
    verifier(m.group(2) in minutes, f"horodatage {m.group(2)} hors de {minutes}")
    chemin_txt = os.path.join(dossier, base + ".txt")
    derniere = resultat.stdout.decode().splitlines()[-1]
    verifier(derniere == "Rapport enregistre : " + chemin_txt, f"derniere ligne : {derniere!r}")
    autres = resultat.stdout.decode().splitlines()[:-1]
    verifier(all(l.startswith("PROGRES|") for l in autres), f"sortie standard : {autres}")
    octets = {}
    for ext in ("json", "txt"):
        with open(os.path.join(dossier, f"{base}.{ext}"), "rb") as f:
            octets[ext] = f.read()
        verifier(not octets[ext].startswith(b"\xef\xbb\xbf"), f".{ext} commence par un BOM")
        try:
            octets[ext].decode("utf-8", errors="strict")
        except UnicodeDecodeError as e:
            raise Echec(f".{ext} n'est pas de l'UTF-8 valide : {e}")
    return octets


def document(octets):
    return json.loads(octets.decode("utf-8"))


# ---------------------------------------------------------------- golden files

def remplacer(texte, motif, masque, attendu=None):
    """Masks every value of a pattern; with `attendu`, each one must first satisfy it."""
    def masquer(m):
        if attendu is not None:
            verifier(attendu(m.group(1)), f"valeur inattendue avant masquage : {m.group(0)!r}")
        return m.group(0).replace(m.group(1), masque, 1)
    return re.sub(motif, masquer, texte)


def age_attendu(annee, mois, jour):
    jours = (date.today() - date(annee, mois, jour)).days
    return {round(j / 365.25, 1) for j in (jours - 1, jours, jours + 1)}


def masquer(texte, scenario):
    hote = re.escape(socket.gethostname())
    texte = remplacer(texte, rf'"NomPC": "({hote})"', "<HOTE>")
    texte = remplacer(texte, r'"NbCoeurs": (\d+)', "<COEURS>",
                      lambda v: int(v) == os.cpu_count())
    texte = remplacer(texte, r"\((\d+) threads\)", "<COEURS>", lambda v: int(v) == os.cpu_count())
    texte = remplacer(texte, r'"Administrateur": (true|false)', "<ADMIN>",
                      lambda v: v == ("true" if os.geteuid() == 0 else "false"))
    texte = remplacer(texte, r"Droits admin : (True|False)", "<ADMIN>",
                      lambda v: v == ("True" if os.geteuid() == 0 else "False"))
    texte = remplacer(texte, r'"DernierBoot": "([^"]*)"', "<DATE>",
                      lambda v: re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?", v)
                      and not v.endswith(".000000"))
    texte = remplacer(texte, r'"DateTime": "([^"]*)"', "<DATE>",
                      lambda v: datetime.strptime(v, "%A %d %B %Y %H:%M:%S") is not None)
    texte = remplacer(texte, r"(?m)^  Analyse du (\d\d/\d\d/\d{4} a \d\d:\d\d)$", "<DATE>")
    if scenario == "portable":
        ages = age_attendu(2019, 3, 15)
        texte = remplacer(texte, r'"AgeMachineAns": ([0-9.]+)', "<AGE>", lambda v: float(v) in ages)
        texte = remplacer(texte, r"age=([0-9.]+)", "<AGE>", lambda v: float(v) in ages)
    # Free space belongs to the disk the fixture sits on; its values are checked apart.
    texte = remplacer(texte, r'"DisqueLibrePct": ([0-9.]+)', "<PCT>")
    texte = remplacer(texte, r'"DisqueLibreGo": ([0-9.]+)', "<GO>")
    texte = re.sub(r"(\d+\.\d) (Go|GB) (libres|free) \((\d+(\.\d)?)%\)", r"<GO> \2 \3 (<PCT>%)", texte)
    return texte


def verifier_disque(doc, racine):
    """The free-space figures against this side's own reading of the same file system."""
    s = os.statvfs(racine)
    taille, libre = s.f_blocks * s.f_frsize, s.f_bavail * s.f_frsize
    pct = round(100 * libre / taille)
    go = libre / 2 ** 30
    systeme = doc["Systeme"]
    verifier(abs(systeme["DisqueLibrePct"] - pct) <= 1, f"DisqueLibrePct {systeme['DisqueLibrePct']} / {pct}")
    verifier(abs(systeme["DisqueLibreGo"] - go) <= 0.2, f"DisqueLibreGo {systeme['DisqueLibreGo']} / {go}")
    return pct >= 19  # far enough from 18 for the disk rule to stay silent


def comparer_attendu(nom, texte):
    chemin = os.path.join(ATTENDUS, nom)
    if os.environ.get("SORVANE_REECRIRE_ATTENDUS") == "1":
        os.makedirs(ATTENDUS, exist_ok=True)
        with open(chemin, "wb") as f:
            f.write(texte.encode())
        return
    verifier(os.path.exists(chemin), f"fichier attendu absent : {chemin}")
    with open(chemin, "rb") as f:
        attendu = f.read().decode()
    if attendu != texte:
        import difflib
        diff = "".join(difflib.unified_diff(attendu.splitlines(True), texte.splitlines(True),
                                            "attendu/" + nom, "obtenu/" + nom))
        raise Echec(f"{nom} differe de l'attendu (SORVANE_REECRIRE_ATTENDUS=1 pour le reecrire) :\n{diff}")


def groupe_scenario(moteur, scenario, langue):
    banc = Banc()
    try:
        SCENARIOS[scenario](banc.racine, banc.maison, banc.outils, time.time())
        debut = time.time()
        r = lancer(moteur, ["--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", banc.sortie,
                            "--langue", langue], banc.environnement())
        fin = time.time()
        verifier(r.returncode == 0, f"statut {r.returncode}, erreur :\n{r.stderr.decode()}")
        verifier_progres(r, langue)
        verifier_etapes(r, laptop=scenario == "portable")
        octets = rapport_ecrit(r, banc.sortie, debut, fin)
        doc = document(octets["json"])
        verifier_entrelacement(moteur, banc, langue, laptop=scenario == "portable")
        if not verifier_disque(doc, banc.racine):
            print("disque de test presque plein : comparaison aux attendus sautee")
            return SAUTE
        comparer_attendu(f"{scenario}-{langue}.json", masquer(octets["json"].decode(), scenario))
        comparer_attendu(f"{scenario}-{langue}.txt", masquer(octets["txt"].decode(), scenario))
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- command line

def groupe_ligne_commande(moteur):
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        env = banc.environnement()
        fichier = ecrire(banc.dossier, "un-fichier", "x")
        # (arguments, status, number of progress lines, files written, text expected)
        mauvais = [
            ["--inconnue"],
            ["--langue", "de"],
            ["--langue=EN"],
            ["--langue"],
            ["--duree-echantillon", "abc"],
            ["--duree-echantillon", "1.5"],
            ["--duree-echantillon="],
            ["--dossier-sortie"],
            ["--sans-pause=oui"],
            ["--d", "3"],  # ambiguous: --duree-echantillon or --dossier-sortie
            ["positionnel"],
        ]
        for arguments in mauvais:
            sortie = os.path.join(banc.dossier, "jamais")
            r = lancer(moteur, arguments + ["--dossier-sortie=" + sortie, "--sans-pause"]
                       if arguments != ["--dossier-sortie"] else arguments, env)
            verifier(r.returncode == 2, f"{arguments} : statut {r.returncode}, 2 attendu")
            verifier(r.stdout == b"", f"{arguments} : sortie inattendue {r.stdout!r}")
            verifier(b"usage" in r.stderr.lower(), f"{arguments} : pas d'usage sur l'erreur standard")
            verifier(not os.path.exists(sortie), f"{arguments} : dossier de sortie cree")

        for arguments in (["-h"], ["--help"], ["--he"], ["--langue", "en", "-h"]):
            r = lancer(moteur, arguments, env)
            verifier(r.returncode == 0, f"{arguments} : statut {r.returncode}")
            verifier("Moteur de diagnostic Sorvane (Linux)" in r.stdout.decode(), f"{arguments} : aide")
            verifier(not lignes_progres(r.stdout), f"{arguments} : progression dans l'aide")

        # Negative duration: steps 1 and 2, then a clean failure without a file.
        for arguments in (["--duree-echantillon", "-1"], ["--duree-echantillon=-5"]):
            sortie = os.path.join(banc.dossier, "negatif")
            r = lancer(moteur, arguments + ["--sans-pause", "--dossier-sortie", sortie], env)
            verifier(r.returncode == 1, f"{arguments} : statut {r.returncode}, 1 attendu")
            verifier_progres(r, "fr", nombre=2)
            verifier(r.stderr.strip() != b"", f"{arguments} : aucune erreur ecrite")
            verifier(fichiers_rapport(sortie) == [], f"{arguments} : fichier ecrit")
            verifier("Rapport enregistre" not in r.stdout.decode(), f"{arguments} : rapport annonce")

        # Abbreviations, "=" values and --lang; parents of the output folder created.
        sortie = os.path.join(banc.dossier, "a", "b", "c")
        debut = time.time()
        r = lancer(moteur, ["--lang", "en", "--duree=0", "--dos", sortie, "--sans"], env)
        verifier(r.returncode == 0, f"options abregees : statut {r.returncode} {r.stderr.decode()}")
        verifier_progres(r, "en")
        doc = document(rapport_ecrit(r, sortie, debut, time.time())["json"])
        verifier(doc["Controles"][0]["Point"] == "Runaway programs", "le document n'est pas en anglais")

        # Output folder that cannot be created: its "parent" is a file.
        for sortie in (os.path.join(fichier, "sous-dossier"), fichier):
            r = lancer(moteur, ["--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", sortie], env)
            verifier(r.returncode == 1, f"dossier {sortie} impossible : statut {r.returncode}")
            verifier(not lignes_progres(r.stdout), "progression avant l'echec du dossier")
            verifier(r.stderr.strip() != b"", "echec du dossier sans message")

        # Folder where nothing can be written: nothing written, the path still announced.
        if os.geteuid() == 0:
            lecture_seule = "/proc/sys"  # no file can be created there, even by root
        else:
            lecture_seule = os.path.join(banc.dossier, "lecture-seule")
            os.makedirs(lecture_seule)
            os.chmod(lecture_seule, 0o555)
        avant = set(os.listdir(lecture_seule))
        r = lancer(moteur, ["--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", lecture_seule], env)
        verifier(r.returncode == 0, f"dossier en lecture seule : statut {r.returncode}")
        verifier_progres(r, "fr")
        derniere = r.stdout.decode().splitlines()[-1]
        verifier(re.fullmatch(re.escape(lecture_seule) + r"/Diagnostic-.+-\d{4}-\d\d-\d\d_\d{4}\.txt",
                              derniere.removeprefix("Rapport enregistre : "))
                 and derniere.startswith("Rapport enregistre : "), f"ligne finale {derniere!r}")
        verifier(set(os.listdir(lecture_seule)) == avant, "fichier ecrit en lecture seule")
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- real processes

def bruleur(dossier, nom):
    """A copy of the shell under `nom`, spinning: its short name is that file name."""
    chemin = os.path.join(os.fsencode(dossier), nom)
    shutil.copy(shutil.which("sh", path="/bin:/usr/bin"), chemin)
    os.chmod(chemin, 0o755)
    return subprocess.Popen([chemin, b"-c", b"while :; do :; done"], start_new_session=True)


def temps_processeur(pid):
    """Seconds of processor the process has used (user + system)."""
    with open(f"/proc/{pid}/stat", "rb") as f:
        champs = f.read().rsplit(b")", 1)[1].split()
    return (int(champs[11]) + int(champs[12])) / os.sysconf("SC_CLK_TCK")


def groupe_composants(moteur):
    banc = Banc()
    cas = [
        # (file name, short name the kernel keeps, rule expected, its threshold)
        (b"gnome-shell", "gnome-shell", "R1-processus-bloque", 10),
        (b"sorvane-brule", "sorvane-brule", "R1-gros-consommateur", 45),
        # 16 bytes: the kernel keeps 15, cutting the last "é" in half.
        (b"sorvane-\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "sorvane-\u00e9\u00e9\u00e9\ufffd",
         "R1-gros-consommateur", 45),
    ]
    evalues = 0
    try:
        for fichier, nom, regle, seuil in cas:
            p = bruleur(banc.dossier, fichier)
            try:
                time.sleep(0.2)
                sortie = os.path.join(banc.sortie, nom)
                debut = time.time()
                cpu_avant = temps_processeur(p.pid)
                r = lancer(moteur, ["--duree-echantillon", "1", "--sans-pause", "--dossier-sortie", sortie],
                           banc.environnement(racine=False))
                part = 100 * (temps_processeur(p.pid) - cpu_avant) / (time.time() - debut)
                verifier(r.returncode == 0, f"{nom} : statut {r.returncode} {r.stderr.decode()}")
                doc = document(rapport_ecrit(r, sortie, debut, time.time())["json"])
            finally:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
            technique = f"{nom} (PID {p.pid}) : "
            trouves = [c for c in doc["Constats"] if c["Technique"].startswith(technique)]
            # On a machine busy with other work the spinner may not reach the threshold at
            # all: then there is nothing to judge, which is not a fault of the engine.
            if not trouves and part < seuil * 1.2:
                print(f"{nom} : {part:.0f}% d'un coeur seulement pendant l'analyse, cas non evalue")
                continue
            evalues += 1
            verifier([c["Regle"] for c in trouves] == [regle],
                     f"{nom} : constats {[(c['Regle'], c['Technique']) for c in doc['Constats']]}")
            verifier(re.fullmatch(re.escape(technique) + r"\d+\.\d% d'un coeur, \d+\.\d% machine",
                                  trouves[0]["Technique"]), f"ligne technique {trouves[0]['Technique']!r}")
            mesure = [m for m in doc["Mesures"] if m["PID"] == p.pid]
            verifier(mesure and mesure[0]["Nom"] == nom and mesure[0]["PctUnCoeur"] >= seuil,
                     f"{nom} : mesure {mesure}")
            verifier(doc["Controles"][0]["Etat"] == "ALERTE", "ligne programmes pas en alerte")
        return 0 if evalues else 77
    finally:
        banc.fermer()


# ---------------------------------------------------------------- large browser settings

def groupe_navigateur_lourd(moteur):
    """A Preferences file of several MB, the setting at its very end."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        processus(banc.racine, 4000, "chrome", [b"/opt/google/chrome/chrome"], 8000000)
        processus(banc.racine, 4001, "chrome", [b"/opt/google/chrome/chrome", b"--type=renderer"], 600000)
        bourrage = {"site_%06d" % i: {"last_visit": "13350000000000000", "setting": {"value": i}}
                    for i in range(60000)}
        texte = json.dumps({"profile": {"content_settings": bourrage}, "extensions": "x" * 2000000})
        texte = texte[:-1] + ', "performance_tuning": {"high_efficiency_mode": {"state": 0}}}'
        verifier(len(texte) > 5_000_000, "fichier de reglages trop petit")
        ecrire(banc.maison, ".config/google-chrome/Default/Preferences", texte)
        debut = time.time()
        r = lancer(moteur, ["--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", banc.sortie,
                            "--langue", "en"], banc.environnement(), delai=30)
        verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
        doc = document(rapport_ecrit(r, banc.sortie, debut, time.time())["json"])
        constat = [c for c in doc["Constats"] if c["Regle"] == "R10-navigateur-gourmand"]
        verifier(len(constat) == 1 and constat[0]["Technique"] ==
                 "chrome : 2 processus, 1 pages chargees, 8398 Mo = 53% de la RAM, economie memoire=inactif",
                 f"constat navigateur {constat}")
        eco = [c for c in doc["Controles"] if c["Cle"] == "eco_navigateur"]
        verifier(eco == [{"Cle": "eco_navigateur", "Point": "Browser memory saving", "Etat": "ALERTE",
                          "Mesure": "off"}], f"ligne eco_navigateur {eco}")
        return 0
    finally:
        banc.fermer()


GROUPES = {
    "portable_fr": lambda m: groupe_scenario(m, "portable", "fr"),
    "portable_en": lambda m: groupe_scenario(m, "portable", "en"),
    "fixe_en": lambda m: groupe_scenario(m, "fixe", "en"),
    "ligne_commande": groupe_ligne_commande,
    "composants_bureau": groupe_composants,
    "navigateur_lourd": groupe_navigateur_lourd,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in GROUPES:
        print(__doc__ + "\ngroupes : " + ", ".join(GROUPES), file=sys.stderr)
        return 2
    try:
        return GROUPES[sys.argv[2]](os.path.abspath(sys.argv[1]))
    except Echec as e:
        print(f"ECHEC {sys.argv[2]} : {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
