#!/usr/bin/env python3
"""End-to-end tests of sorvane_linux: the real program on fixture trees, with fake
commands first on PATH, or on this machine's own /proc.

    bout_en_bout.py MOTEUR GROUPE [MOTEUR_LIVRE]

MOTEUR is the test build, whose PATH stands for the system's folders; MOTEUR_LIVRE
the shipped one, for the groups that ask what it runs. GROUPE is one of the names
of GROUPES below. SORVANE_REECRIRE_ATTENDUS=1 rewrites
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
# The helpers that build fixtures with the real tools (journal files, packages) and in
# the real layouts (sysfs).
sys.path.insert(0, os.path.join(ICI, "..", "reel"))
sys.path.insert(0, os.path.join(ICI, "..", "..", "support"))
import autostart  # noqa: E402
import comptes_essai  # noqa: E402
import connexions  # noqa: E402
import disques  # noqa: E402
import journaux  # noqa: E402
import paquets  # noqa: E402
import processus as processus_reels  # noqa: E402
import sysfs  # noqa: E402
import systemd1  # noqa: E402
import udisks  # noqa: E402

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

ATTENTES = {
    "fr": {1: "ATTENTE|0|mesure de l'activite pendant 0 secondes",
           11: "ATTENTE|20000|verification des fichiers installes par les paquets"},
    "en": {1: "ATTENTE|0|measuring activity for 0 seconds",
           11: "ATTENTE|20000|checking the files the packages installed"},
}

ETAPES = ["Identification de la machine", "Mesure de l'activite des programmes",
          "Verification de la memoire", "Verification des navigateurs Internet",
          "Verification du besoin de redemarrage", "Recherche de signes de surchauffe",
          "Recherche d'arrets anormaux", "Verification du disque",
          "Verification de la batterie",
          "Inventaire des programmes lances a l'ouverture de session",
          "Analyse croisee chaleur / charge de travail",
          "Verification de l'integrite des paquets"]

MOTIF_EXTINCTION = (r"reached target (reboot|poweroff|halt|kexec|shutdown)\.target"
                    r"|reached target (reboot|power-off|halt|shutdown|reboot via kexec)\."
                    r"|started (reboot|power-off|halt)\."
                    r"|system is (rebooting|powering down|halting|shutting down)")
MOTIF_THERMIQUE = "temperature (is )?above threshold|thermal.*throttl|throttl.*thermal"
# What the engine asks the journal, but the start date (--since=@<seconds>).
QUESTION_MOIS = ("-o json --output-fields=MESSAGE,_PID,_TRANSPORT,_SYSTEMD_UNIT _PID=1 + "
                 "_SYSTEMD_UNIT=systemd-logind.service + _TRANSPORT=kernel -g "
                 f"{MOTIF_EXTINCTION}|{MOTIF_THERMIQUE} --case-sensitive=false")


class Echec(Exception):
    pass


MOTEUR_LIVRE = None  # the shipped engine, see main()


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
    ecrire(racine, "/sys/class/power_supply/AC/type", "Mains\n")
    ecrire(racine, bat + "type", "Battery\n")
    ecrire(racine, bat + "present", "1\n")
    ecrire(racine, bat + "energy_full", "30000000\n")
    ecrire(racine, bat + "energy_full_design", "50000000\n")
    ecrire(racine, bat + "capacity", "80\n")
    ecrire(racine, bat + "status", "Discharging\n")
    ecrire(racine, "/sys/class/dmi/id/sys_vendor", "Dell Inc.\n")
    ecrire(racine, "/sys/class/dmi/id/product_name", b"Latitude 7490 \xff\n")
    ecrire(racine, "/sys/class/dmi/id/bios_date", "03/15/2019\n")
    # Idle at its lowest speed, one policy capped.
    for n in range(4):
        sysfs.politique(racine, n, [n], max_materiel=3400000, min_materiel=800000,
                        max_reglage=1200000 if n == 2 else None, actuelle=800000)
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
    # nm-applet above is a part of the desktop and does not count; a flatpak
    # application the user set to start does: 8 programs still.
    ecrire(autostart, "org.signal.Signal.desktop",
           "[Desktop Entry]\nName=Signal\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 "
           "--command=signal-desktop org.signal.Signal --start-in-tray\nType=Application\n"
           "[Desktop Action quitter]\nHidden=true\n")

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
    ids = {i: f"{i + 5:x}" * 32 for i in range(-4, 1)}
    demarrages = [{"index": i, "boot_id": ids[i], "first_entry": us - (d + 1) * jour, "last_entry": us - d * jour}
                  for i, d in ((-4, 40), (-3, 10), (-2, 5), (-1, 2))]
    demarrages.append({"index": 0, "boot_id": ids[0], "first_entry": us - 2 * jour, "last_entry": us})

    def entree(boot, t, message, **champs):
        e = {"__CURSOR": f"s=1;i={t:x}", "__REALTIME_TIMESTAMP": str(t), "_BOOT_ID": ids[boot],
             "__MONOTONIC_TIMESTAMP": "2730097252", "MESSAGE": message}
        e.update(champs)
        return json.dumps(e, separators=(",", ":"))

    def noyau(boot, t, message):
        return entree(boot, t, message, _TRANSPORT="kernel")

    # Starts -3 and -1 ended cleanly, -2 did not; -4 is too old to be looked at and
    # would count if it were. Five throttling episodes in 14 days, each written by two
    # processors; one older.
    mois = [noyau(-4, us - 20 * jour, "CPU0: Core temperature is above threshold, cpu clock is throttled")]
    for k, t in enumerate((us - 9 * jour, us - 5 * jour - 3600, us - 4 * jour, us - jour, us - 3600 * 1000000)):
        boot = -3 if t < us - 5 * jour else (-2 if t < us - 3 * jour else 0)
        mois.append(noyau(boot, t, f"CPU0: Core temperature is above threshold, cpu clock is throttled "
                                   f"(total events = {k + 1})"))
        mois.append(noyau(boot, t + 2, f"mce: CPU1: Package temperature above threshold, cpu clock throttled "
                                       f"(total events = {k + 1})") if k != 3 else
                    entree(boot, t + 2, [67, 80, 85, 49, 58, 32, 116, 104, 114, 111, 116, 116, 108, 101, 100, 32,
                                         116, 104, 101, 114, 109, 97, 108, 32, 255], _TRANSPORT="kernel"))
    mois.append(entree(-3, us - 10 * jour - 60, "System is rebooting.", _PID="596",
                       _SYSTEMD_UNIT="systemd-logind.service", _TRANSPORT="journal"))
    mois.append(entree(-1, us - 2 * jour - 30, "Reached target poweroff.target - System Power Off.", _PID="1",
                       _TRANSPORT="journal"))
    ecrire(outils, "journal-mois.json", "\n".join(mois) + "\n")
    script(outils, "journalctl", f"""\
case "$*" in
  "-q --no-pager -n 1 -o json --output-fields=_PID _PID=1")
    printf '%s\\n' '{{"__REALTIME_TIMESTAMP":"{us}","_BOOT_ID":"{ids[0]}","_PID":"1"}}'; exit 0 ;;
  "-q --no-pager --list-boots -o json")
    printf '%s\\n' '{json.dumps(demarrages)}'; exit 0 ;;
  "-q --no-pager --since=@"*" {QUESTION_MOIS}")
    while IFS= read -r ligne; do printf '%s\\n' "$ligne"; done < '{outils}/journal-mois.json'; exit 0 ;;
esac
echo "journalctl factice : arguments inattendus : $*" >&2
exit 2
""")
    disques.nvme(racine)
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
if [ "$*" = "-c" ]; then
  printf '/usr/lib/x86_64-linux-gnu/libfoo.so.1\\n\\n/usr/share/doc/bar/\\377README\\n'
  echo "debsums: missing file /usr/share/baz (from baz package)" >&2
  echo "debsums: can't open sudo file /usr/lib/sudo/sudoers.so (Permission denied)" >&2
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
               "TZ": os.environ.get("TZ", "UTC"),
               # No system bus unless a test gives one: udisks2 on this machine stays out.
               "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={self.dossier}/aucun-bus"}
        for cle in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if cle in os.environ:
                env[cle] = os.environ[cle]
        if racine:
            env["SORVANE_RACINE"] = self.racine
        return env

    def fermer(self):
        shutil.rmtree(self.dossier, ignore_errors=True)


# The address space a run may take: far more than any run needs. Sanitized builds
# reserve terabytes up front and run without a cap.
MEMOIRE_MAX_MOTEUR = 2 << 30


def lancer(moteur, arguments, env, delai=60, memoire=None):
    def plafonner():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (memoire, memoire))
    sans_plafond = memoire is None or os.environ.get("SORVANE_SANS_PLAFOND_MEMOIRE")
    commande = list(moteur) if isinstance(moteur, list) else [moteur]
    return subprocess.run(commande + arguments, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=delai, preexec_fn=None if sans_plafond else plafonner)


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
        # The two long steps say, right after their progress line, how long they
        # take and what for (a measure of 0 seconds here).
        if i in ATTENTES[langue]:
            attendues.append(ATTENTES[langue][i])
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
    verifier(all(l.startswith(("PROGRES|", "ATTENTE|")) for l in autres), f"sortie standard : {autres}")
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
        # A copy run from a scratch folder is not the desktop's shell, whatever
        # its name: an unknown program.
        (b"gnome-shell", "gnome-shell", "R1-gros-consommateur", 45),
        # A name that brings a number of its own: the line's number stays the
        # engine's, the only "(PID" of the line.
        (b"sh (PID 1)", "sh (PID 1)", "R1-gros-consommateur", 45),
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
            technique = f"{nom.replace('(PID', '(pid')} (PID {p.pid}) : "
            trouves = [c for c in doc["Constats"] if c["Technique"].startswith(technique)]
            # On a machine busy with other work the spinner may not reach the threshold at
            # all: then there is nothing to judge, which is not a fault of the engine. Nor
            # when another program of the same name was busier (another test, another
            # account): the engine judges the busiest of each name only.
            if not trouves and part < seuil * 1.2:
                print(f"{nom} : {part:.0f}% d'un coeur seulement pendant l'analyse, cas non evalue")
                continue
            homonymes = [m["PID"] for m in doc["Mesures"] if m["Nom"] == nom and m["PID"] != p.pid]
            if not trouves and homonymes:
                print(f"{nom} : un autre processus du meme nom ({homonymes}) passait devant, cas non evalue")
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


class CompteFamilial:
    """A second ordinary account of the computer, made for the test (a unique name) and
    removed after it, whose programs lie in a folder only it can read."""

    def __init__(self):
        self.compte = comptes_essai.Compte("sorvf", os.path.basename(__file__))
        self.nom = self.compte.nom
        self.dossier = tempfile.mkdtemp(prefix="sorvane-famille-")
        shutil.chown(self.dossier, self.nom, self.nom)
        os.chmod(self.dossier, 0o700)
        self.processus = []

    def bruleur(self, nom):
        """A copy of the shell under `nom`, spinning as this account, unreadable to others."""
        chemin = os.path.join(self.dossier, nom)
        shutil.copy(shutil.which("sh", path="/bin:/usr/bin"), chemin)
        shutil.chown(chemin, self.nom, self.nom)
        os.chmod(chemin, 0o700)
        p = subprocess.Popen(["setpriv", f"--reuid={self.nom}", f"--regid={self.nom}", "--clear-groups",
                              chemin, "-c", "ulimit -t 120; while :; do :; done"], start_new_session=True,
                             preexec_fn=sur_tous_les_coeurs)
        self.processus.append(p)
        return p

    def fermer(self):
        for p in self.processus:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait()
        shutil.rmtree(self.dossier, ignore_errors=True)
        self.compte.fermer()


def groupe_comptes_partages(moteur):
    """A family computer: another account runs loops named like the display server, the
    GNOME shell and Chrome, from a folder this user cannot read; the system's own GNOME
    indexer (a name the kernel cuts to tracker-miner-f) spins from a system folder. Run
    as an ordinary account and as root, the engine names the loops as that account's
    programs, never as this session's components, never as a program to close, does not
    count their Chrome as the user's browser, and knows the indexer by its whole name."""
    if os.geteuid() != 0:
        print("il faut être root pour créer un second compte")
        return SAUTE
    banc = Banc()
    famille = CompteFamilial()
    systeme = tempfile.mkdtemp(prefix="sorvane-e2e-", dir="/usr/lib")
    os.chmod(systeme, 0o755)
    try:
        autres = {nom: famille.bruleur(nom) for nom in ("Xorg", "gnome-shell", "chrome")}
        indexeur_chemin = os.path.join(systeme, "tracker-miner-fs-3")
        shutil.copy(shutil.which("sh", path="/bin:/usr/bin"), indexeur_chemin)
        os.chmod(indexeur_chemin, 0o755)
        indexeur = subprocess.Popen([indexeur_chemin, "-c", "ulimit -t 120; while :; do :; done"],
                                    start_new_session=True, preexec_fn=sur_tous_les_coeurs)
        famille.processus.append(indexeur)
        time.sleep(0.3)
        ouvrir_au_compte(banc)
        evalues = 0
        for utilisateur in (True, False):
            qui = "compte ordinaire" if utilisateur else "root"
            avant = {p.pid: temps_processeur(p.pid) for p in list(autres.values()) + [indexeur]}
            debut = time.time()
            doc, _ = analyser(moteur, banc, duree=2, utilisateur=utilisateur, racine=False)
            parts = {pid: 100 * (temps_processeur(pid) - t) / (time.time() - debut) for pid, t in avant.items()}
            constats = doc["Constats"]
            for nom, p in autres.items():
                siens = [c for c in constats if f"(PID {p.pid})" in c["Technique"]]
                verifier(all(c["Regle"] == "R1-autre-compte" for c in siens), f"{qui}, {nom} : {siens}")
                if parts[p.pid] >= 45 * 1.2:
                    evalues += 1
                    verifier(len(siens) == 1 and siens[0]["Technique"].endswith(f", compte {famille.nom}")
                             and f"« {nom} »" in siens[0]["Explication"]
                             and f"« {famille.nom} »" in siens[0]["Explication"],
                             f"{qui}, {nom} à {parts[p.pid]:.0f}% : {siens}")
            navigateur = controle(doc, "navigateur")
            verifier(not navigateur["Mesure"].startswith("Google Chrome"), f"{qui} : ligne navigateur {navigateur}")
            verifier(not [c for c in constats if c["Regle"] == "R10-navigateur-gourmand" and
                          c["Technique"].startswith("chrome :")], f"{qui} : le Chrome de l'autre compte compté")
            siens = [c for c in constats if f"(PID {indexeur.pid})" in c["Technique"]]
            # The engine judges the busiest process of each name only: another run of
            # this test at the same moment may have the busier indexer.
            homonymes = [m["PID"] for m in doc["Mesures"]
                         if m["Nom"] == "tracker-miner-f" and m["PID"] != indexeur.pid]
            if not siens and homonymes:
                print(f"{qui} : un autre indexeur ({homonymes}) passait devant, cas non evalue")
            elif parts[indexeur.pid] >= 10 * 1.2:
                evalues += 1
                verifier([c["Regle"] for c in siens] == ["R1-processus-bloque"]
                         and "« File indexing (GNOME) »" in siens[0]["Explication"]
                         and siens[0]["Technique"].startswith("tracker-miner-f (PID "),
                         f"{qui}, indexeur à {parts[indexeur.pid]:.0f}% : {siens}")
        return 0 if evalues else SAUTE
    finally:
        famille.fermer()
        shutil.rmtree(systeme, ignore_errors=True)
        banc.fermer()


def sur_tous_les_coeurs():
    """The engine measures the whole machine: a load meant to fill it may not be held
    to the few processors the test suite was pinned to (taskset)."""
    try:
        os.sched_setaffinity(0, range(os.cpu_count() or 1))
    except OSError:
        pass  # a cpuset that forbids it: the load stays where it may run


def groupe_charge_machine(moteur):
    """Every processor kept busy by programs that each live a fraction of a second, as a
    build keeps a machine busy with compilers: none is alive at both ends of the wait,
    yet the machine was busy all along, and the load line says so."""
    banc = Banc()
    coeurs = os.cpu_count() or 1
    # Each child counts for about a tenth of a second, then the next one starts.
    court = "i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done"
    generateurs = [subprocess.Popen(["/bin/sh", "-c", f"while :; do /bin/sh -c '{court}'; done"],
                                    start_new_session=True, preexec_fn=sur_tous_les_coeurs)
                   for _ in range(coeurs)]
    try:
        time.sleep(0.5)
        debut = time.time()
        r = lancer(moteur, ["--duree-echantillon", "2", "--sans-pause", "--dossier-sortie", banc.sortie,
                            "--langue", "en"], banc.environnement(racine=False))
        verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
        doc = document(rapport_ecrit(r, banc.sortie, debut, time.time())["json"])
    finally:
        for g in generateurs:
            os.killpg(g.pid, signal.SIGKILL)
            g.wait()
        banc.fermer()
    charge = doc["Systeme"]["ChargeTotalePct"]
    verifier(charge >= 70, f"charge {charge} % sur {coeurs} processeurs tous occupes")
    # Most of it by children ended before the close, collected by their shells (or,
    # on a machine shared with other work, by whatever else starts short programs).
    mesure = controle(doc, "charge_globale")["Mesure"]
    lu = re.fullmatch(re.escape(f"{charge}% over the 2 seconds of measurement, ") +
                      r"(\d+\.\d)% of it by programs that had already ended by its close(, started by « [^»]+ »)?",
                      mesure)
    verifier(lu and float(lu.group(1)) >= charge / 3, f"ligne de charge {mesure!r}")
    return 0


def groupe_ne_pendant_la_mesure(moteur):
    """A busy loop started a second into the sampling wait is measured, with all the
    processor time it used, and judged as any program."""
    banc = Banc()
    try:
        sortie = banc.sortie
        debut = time.time()
        moteur_p = subprocess.Popen([moteur, "--duree-echantillon", "4", "--sans-pause", "--dossier-sortie", sortie,
                                     "--langue", "en"], env=banc.environnement(racine=False),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1.0)
        p = bruleur(banc.dossier, b"sorvane-tardif")
        try:
            sortie_moteur, erreurs = moteur_p.communicate(timeout=60)
            cpu = temps_processeur(p.pid)
        finally:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
        verifier(moteur_p.returncode == 0, f"statut {moteur_p.returncode} {erreurs.decode()}")
        r = subprocess.CompletedProcess(moteur_p.args, moteur_p.returncode, sortie_moteur, erreurs)
        doc = document(rapport_ecrit(r, sortie, debut, time.time())["json"])
    finally:
        banc.fermer()
    # Of the four seconds it ran about three; below that much the machine was too busy
    # for the case to say anything.
    part = 100 * cpu / 4
    if part < 45 * 1.2:
        print(f"{part:.0f}% d'un coeur seulement pendant l'analyse, cas non evalue")
        return SAUTE
    mesure = [m for m in doc["Mesures"] if m["PID"] == p.pid]
    verifier(len(mesure) == 1 and mesure[0]["Nom"] == "sorvane-tardif" and mesure[0]["PctUnCoeur"] >= part * 0.8,
             f"mesure {mesure} pour {part:.0f}% d'un coeur")
    trouves = [c["Regle"] for c in doc["Constats"] if c["Technique"].startswith(f"sorvane-tardif (PID {p.pid})")]
    verifier(trouves == ["R1-gros-consommateur"], f"constats {trouves}")
    return 0


# ---------------------------------------------------------------- large browser settings

def groupe_navigateur_lourd(moteur):
    """A Preferences file of several MB, the setting at its very end, is read; one of
    6 GiB (sparse: nothing on disk) is not, and the run still writes its report, the
    setting's line not evaluated. The engine runs under a memory cap, so that a
    reading without bounds fails here instead of taking the machine's memory."""
    bourrage = {"site_%06d" % i: {"last_visit": "13350000000000000", "setting": {"value": i}}
                for i in range(60000)}
    texte = json.dumps({"profile": {"content_settings": bourrage}, "extensions": "x" * 2000000})
    texte = texte[:-1] + ', "performance_tuning": {"high_efficiency_mode": {"state": 0}}}'
    verifier(len(texte) > 5_000_000, "fichier de reglages trop petit")

    def lourd(chemin):
        ecrire(os.path.dirname(chemin), os.path.basename(chemin), texte)

    def creux(chemin):
        ecrire(os.path.dirname(chemin), os.path.basename(chemin), "")
        os.truncate(chemin, 6 << 30)

    cas = [(lourd, "inactif", {"Etat": "ALERTE", "Mesure": "off"}),
           (creux, "non_evalue", {"Etat": "NON EVALUE", "Mesure": "settings file too large to be read"})]
    for poser, eco, ligne_eco in cas:
        banc = Banc()
        try:
            fixe(banc.racine, banc.maison, banc.outils, time.time())
            processus(banc.racine, 4000, "chrome", [b"/opt/google/chrome/chrome"], 8000000)
            processus(banc.racine, 4001, "chrome", [b"/opt/google/chrome/chrome", b"--type=renderer"], 600000)
            poser(os.path.join(banc.maison, ".config/google-chrome/Default/Preferences"))
            debut = time.time()
            r = lancer(moteur, ["--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", banc.sortie,
                                "--langue", "en"], banc.environnement(), delai=30, memoire=MEMOIRE_MAX_MOTEUR)
            verifier(r.returncode == 0, f"{eco} : statut {r.returncode} {r.stderr.decode()}")
            doc = document(rapport_ecrit(r, banc.sortie, debut, time.time())["json"])
            constat = [c for c in doc["Constats"] if c["Regle"] == "R10-navigateur-gourmand"]
            verifier(len(constat) == 1 and constat[0]["Technique"] ==
                     "chrome : 2 processus, 1 pages chargees, 8398 Mo = 53% de la RAM, economie memoire=" + eco,
                     f"constat navigateur {constat}")
            lignes = [c for c in doc["Controles"] if c["Cle"] == "eco_navigateur"]
            verifier(lignes == [dict({"Cle": "eco_navigateur", "Point": "Browser memory saving"}, **ligne_eco)],
                     f"ligne eco_navigateur {lignes}")
        finally:
            banc.fermer()
    return 0


def groupe_nom_hote(moteur):
    """A host name that would climb out of the output folder, with a control
    character: the report files stay in that folder, under a harmless name, and the
    document keeps the name as the system gives it."""
    import ctypes
    hote = "../../evil\n"
    libc = ctypes.CDLL(None, use_errno=True)

    def nouvel_hote():
        if libc.unshare(0x04000000) != 0:  # CLONE_NEWUTS: this run's own host name
            raise OSError(ctypes.get_errno(), "unshare")
        socket.sethostname(hote)

    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        sortie = os.path.join(banc.dossier, "a", "b", "sortie")
        try:
            r = subprocess.run([moteur, "--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", sortie,
                                "--langue", "en"], env=banc.environnement(), stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60, preexec_fn=nouvel_hote)
        except (subprocess.SubprocessError, OSError) as e:
            print(f"pas d'espace de noms UTS ici : {e}", file=sys.stderr)
            return SAUTE
        verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
        ecrits = []
        for dossier, _, fichiers in os.walk(banc.dossier):
            ecrits += [os.path.join(dossier, f) for f in fichiers if f.startswith("Diagnostic-")]
        noms = fichiers_rapport(sortie)
        verifier(sorted(ecrits) == [os.path.join(sortie, n) for n in noms] and len(noms) == 2,
                 f"fichiers ecrits : {ecrits}")
        for nom in noms:
            verifier(".." not in nom and not any(ord(c) < 0x20 for c in nom), f"nom {nom!r}")
        verifier(noms[0].startswith("Diagnostic-.__.__evil_-"), f"nom {noms[0]!r}")
        doc = document(open(os.path.join(sortie, noms[0]), "rb").read())
        verifier(doc["Machine"]["NomPC"] == hote, f"NomPC {doc['Machine']['NomPC']!r}")
        return 0
    finally:
        banc.fermer()


def groupe_liens_sortie(moteur):
    """Links left at the report files' names, which anyone who shares the output
    folder can guess (host name and minute): the engine writes its files in their
    place, and what they point to keeps its content."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)

    def nouvel_hote():
        if libc.unshare(0x04000000) != 0:  # CLONE_NEWUTS: this run's own host name
            raise OSError(ctypes.get_errno(), "unshare")
        socket.sethostname("poste")

    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        os.makedirs(banc.sortie)
        cible = os.path.join(banc.dossier, "precieux.txt")
        with open(cible, "w") as f:
            f.write("à garder")
        # This minute and the next ones, in the run's time zone (UTC).
        debut = time.time()
        liens = set()
        for minutes in range(-1, 3):
            moment = time.strftime("%Y-%m-%d_%H%M", time.gmtime(debut + 60 * minutes))
            for extension in (".json", ".txt"):
                lien = os.path.join(banc.sortie, f"Diagnostic-poste-{moment}{extension}")
                os.symlink(cible, lien)
                liens.add(lien)
        try:
            r = subprocess.run([moteur, "--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", banc.sortie,
                                "--langue", "en"], env=banc.environnement(), stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60, preexec_fn=nouvel_hote)
        except (subprocess.SubprocessError, OSError) as e:
            print(f"pas d'espace de noms UTS ici : {e}", file=sys.stderr)
            return SAUTE
        verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
        verifier(open(cible, encoding="utf-8").read() == "à garder", "le fichier pointé par un lien a été écrit")
        ecrits = [os.path.join(banc.sortie, n) for n in fichiers_rapport(banc.sortie)
                  if not os.path.islink(os.path.join(banc.sortie, n))]
        verifier(len(ecrits) == 2 and all(os.path.isfile(e) for e in ecrits), f"rapports : {ecrits}")
        verifier(any(e.endswith(".json") and document(open(e, "rb").read()) for e in ecrits), "document illisible")
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- shared by the groups below

# Who the engine is built for: an ordinary account, outside every administration group.
UTILISATEUR = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def ouvrir_au_compte(banc):
    """Lets the ordinary account of UTILISATEUR read the bench and write its outputs."""
    if os.geteuid() != 0:
        return
    paquets._ouvrir_parents(banc.dossier)
    for d in (banc.racine, banc.maison, banc.outils):
        for dossier, _, _ in os.walk(d):
            os.chmod(dossier, os.stat(dossier).st_mode | 0o005)


def analyser(moteur, banc, duree=0, env=None, delai=60, utilisateur=False, racine=True):
    """One run of the engine on the bench, in English; returns (document, seconds).
    With `utilisateur`, the engine runs as an ordinary account (when the tests run as
    root; otherwise they already are one)."""
    sortie = os.path.join(banc.dossier, f"sortie-{time.monotonic_ns()}")
    devant = []
    if utilisateur and os.geteuid() == 0:
        os.makedirs(sortie)
        shutil.chown(sortie, "nobody", "nogroup")
        devant = [shutil.which("setpriv") or "/usr/bin/setpriv"] + UTILISATEUR[1:]
    debut = time.time()
    r = lancer(devant + [moteur] if devant else moteur,
               ["--duree-echantillon", str(duree), "--sans-pause", "--dossier-sortie", sortie,
                "--langue", "en"], dict(banc.environnement(racine), **(env or {})), delai)
    fin = time.time()
    verifier(r.returncode == 0, f"statut {r.returncode}, erreur :\n{r.stderr.decode()}")
    return document(rapport_ecrit(r, sortie, debut, fin)["json"]), fin - debut


def regles(doc):
    return [f"{c['Regle']}/{c['Gravite']}" for c in doc["Constats"]]


def controle(doc, cle):
    lignes = [c for c in doc["Controles"] if c["Cle"] == cle]
    verifier(len(lignes) == 1, f"ligne {cle} : {lignes}")
    return lignes[0]


def ligne(doc, cle):
    c = controle(doc, cle)
    return c["Etat"], c["Mesure"]


def espion(outils, nom, journal):
    """Puts a recorder before the fake command `nom`: one line of arguments per call."""
    reel = os.path.join(outils, nom + "-espionne")
    os.rename(os.path.join(outils, nom), reel)
    script(outils, nom, f"printf '%s\\n' \"$*\" >> '{journal}'\nexec '{reel}' \"$@\"\n")


def appels(journal):
    if not os.path.exists(journal):
        return []
    with open(journal) as f:
        return f.read().splitlines()


# ---------------------------------------------------------------- journal

def journal_252(dossier, outils, maintenant):
    """systemd 252: restarts and power-offs after logouts, one crash in a start where a
    program wrote about a reboot, throttling from four processors at once."""
    j = journaux.Journal()
    jour = 86400
    b = j.demarrage(maintenant - 12 * jour)
    b.bruit(200, 3600)
    b.fin_de_session(b.fin + 30)
    b.extinction("reboot", "252")
    b = j.demarrage(maintenant - 9 * jour)
    b.bruit(200, 3600)
    b.bridage(1800)
    b.fin_de_session(b.fin + 30)
    b.extinction("poweroff", "252")
    b = j.demarrage(maintenant - 6 * jour)
    b.bruit(200, 3600)
    b.programme(100, "update-notifier", "A reboot is required to finish installing updates", uid=1000)
    b.bridage(1000)
    b.bridage(1400, niveau="Package")
    # a crash: the start just stops
    b = j.demarrage(maintenant - 3 * jour)
    b.bruit(200, 3600)
    b.bridage(600)
    b.extinction("kexec", "252")
    b = j.demarrage(maintenant - 3600)
    b.bruit(50, 600)
    b.bridage(700)
    j.ecrire(dossier)
    journaux.journalctl_factice(outils, dossier)
    return {"Bridages14j": 5, "Plantages30j": 1,
            "regles": ["R4-bridage-thermique/2", "R5-plantages/2", "R9-refroidissement-physique/2"],
            "chaleur": ("ALERTE", "5 thermal-protection event(s) in 14 days"),
            "arrets": ("ALERTE", "1 abnormal shutdown(s) in 30 days"), "appels": 3}


def journal_ancien(dossier, outils, maintenant):
    """systemd 248 and before, older kernels: every end clean, one of them told by logind
    alone (the service manager's lines lost when the journal stopped)."""
    j = journaux.Journal()
    jour = 86400
    b = j.demarrage(maintenant - 8 * jour)
    b.bruit(100, 3600)
    b.extinction("reboot", "ancienne")
    b = j.demarrage(maintenant - 6 * jour)
    b.bruit(100, 3600)
    b.bridage(500, forme="ancienne")
    b.extinction("poweroff", "ancienne", logind=False)
    b = j.demarrage(maintenant - 4 * jour)
    b.bruit(100, 3600)
    b.logind(b.fin + 5, "System is powering down (Maintenance).", PRIORITY=5,
             MESSAGE_ID=journaux.MESSAGE_ARRET)
    b = j.demarrage(maintenant - 2 * jour)
    b.bruit(100, 3600)
    b.extinction("halt", "ancienne")
    j.demarrage(maintenant - 600).bruit(20, 300)
    j.ecrire(dossier)
    journaux.journalctl_factice(outils, dossier)
    return {"Bridages14j": 1, "Plantages30j": 0, "regles": [],
            "chaleur": ("OK", "1 thermal-protection event(s) in 14 days"),
            "arrets": ("OK", "0 abnormal shutdown(s) in 30 days"), "appels": 3}


def journal_deux_redemarrages(dossier, outils, maintenant):
    """An idle machine restarted twice from the session menu: nothing to report."""
    j = journaux.Journal()
    for jours in (2, 1):
        b = j.demarrage(maintenant - jours * 86400)
        b.bruit(300, 7200)
        b.fin_de_session(b.fin + 20)
        b.extinction("reboot", "252")
    j.demarrage(maintenant - 1800).bruit(50, 600)
    j.ecrire(dossier)
    journaux.journalctl_factice(outils, dossier)
    return {"Bridages14j": 0, "Plantages30j": 0, "regles": [],
            "chaleur": ("OK", "0 thermal-protection event(s) in 14 days"),
            "arrets": ("OK", "0 abnormal shutdown(s) in 30 days"), "appels": 3}


def journal_ferme(dossier, maintenant, lecteur):
    """A month of the system's journal closed to `lecteur`, who reads only their own."""
    systeme = journal_mois(None, None, maintenant, ecrire=False)
    moi = journaux.Journal()
    moi.demarrage(maintenant - 1800, boot_id=systeme.demarrages[-1].boot_id, amorcage=False).programme(
        30, "gnome-shell", "Window manager warning: last_user_time ahead", uid=lecteur)
    journaux.journal_illisible(dossier, systeme, moi, lecteur)


def journal_illisible(dossier, outils, maintenant):
    """A desktop user outside the journal's reader groups: their own messages only."""
    journal_ferme(dossier, maintenant, 65534)
    journaux.journalctl_factice(outils, dossier, lecteur=65534)
    return {"Bridages14j": 0, "Plantages30j": None, "regles": [],
            # The engine runs as root here, its journalctl as the user: an answer that
            # lacks the system's messages.
            "chaleur": ("NON EVALUE", "thermal events not counted: the system journal could not be read "
                                      "(error or time-out)"),
            "arrets": ("NON EVALUE", "shutdowns not counted: the system journal could not be read (error "
                                     "or time-out)"), "appels": 1}


def journal_mois(dossier, outils, maintenant, ecrire=True):
    """A month of a desktop restarted twice a day (journaux.mois_redemarre): crashes in
    starts 8, 25 and 42; throttling in starts 4, 13, ... 58, three of them in 14 days,
    none in the running start."""
    j = journaux.mois_redemarre(maintenant, lignes=100)
    if not ecrire:
        return j
    j.ecrire(dossier)
    journaux.journalctl_factice(outils, dossier)
    return {"Bridages14j": 3, "Plantages30j": 3,
            "regles": ["R5-plantages/3", "R9-refroidissement-physique/3"],
            "chaleur": ("ALERTE", "3 thermal-protection event(s) in 14 days"),
            "arrets": ("ALERTE", "3 abnormal shutdown(s) in 30 days"), "appels": 3}


JOURNAUX = {"252": journal_252, "ancien": journal_ancien, "deux_redemarrages": journal_deux_redemarrages,
            "illisible": journal_illisible, "mois": journal_mois}


def groupe_journal(moteur, cas):
    """Real journal files, queried by the real journalctl."""
    raison = journaux.indisponible()
    if raison:
        print(raison)
        return SAUTE
    banc = Banc()
    try:
        maintenant = time.time()
        fixe(banc.racine, banc.maison, banc.outils, maintenant)
        attendu = JOURNAUX[cas](os.path.join(banc.dossier, "journal"), banc.outils, maintenant)
        trace = os.path.join(banc.dossier, "appels-journalctl")
        espion(banc.outils, "journalctl", trace)
        doc, _ = analyser(moteur, banc)
        s = doc["Systeme"]
        obtenu = {"Bridages14j": s["Bridages14j"], "Plantages30j": s["Plantages30j"], "regles": regles(doc),
                  "chaleur": ligne(doc, "chaleur"), "arrets": ligne(doc, "arrets"),
                  "appels": len(appels(trace))}
        verifier(obtenu == attendu, f"obtenu :\n{obtenu}\nattendu :\n{attendu}")
        # The month in one question: never one per start (-b), never the current start only (-k).
        for a in appels(trace):
            verifier(not re.search(r"(^| )(-b|-k)( |$)", a), f"question au journal : {a}")
        return 0
    finally:
        banc.fermer()


# (case, days since the running start began, /var/log/journal in the root, a throttling
#  episode this many days ago, chaleur line, arrets line)
EN_MEMOIRE = "the system journal is only kept since the last start; create the folder /var/log/journal " \
    "to keep it"
CAS_JOURNAL_EN_MEMOIRE = [
    # No /var/log/journal: the journal in memory holds the running start alone.
    ("trois_jours", 3, False, None,
     ("NON EVALUE", "thermal events not counted: " + EN_MEMOIRE),
     ("NON EVALUE", "shutdowns not counted: " + EN_MEMOIRE)),
    ("vingt_jours", 20, False, 5, ("OK", "1 thermal-protection event(s) in 14 days"),
     ("NON EVALUE", "shutdowns not counted: " + EN_MEMOIRE)),
    ("quarante_jours", 40, False, None, ("OK", "0 thermal-protection event(s) in 14 days"),
     ("OK", "0 abnormal shutdown(s) in 30 days")),
    # Kept on disk: a machine installed three days ago has no older start to tell of.
    ("persistant_recent", 3, True, None, ("OK", "0 thermal-protection event(s) in 14 days"),
     ("OK", "0 abnormal shutdown(s) in 30 days")),
]


def groupe_journal_en_memoire(moteur):
    """A journal that holds the running start only is judged on the days it covers."""
    raison = journaux.indisponible()
    if raison:
        print(raison)
        return SAUTE
    for nom, jours, persistant, bridage, chaleur, arrets in CAS_JOURNAL_EN_MEMOIRE:
        banc = Banc()
        try:
            maintenant = time.time()
            fixe(banc.racine, banc.maison, banc.outils, maintenant)
            if persistant:
                os.makedirs(os.path.join(banc.racine, "var/log/journal"))
            j = journaux.Journal()
            b = j.demarrage(maintenant - jours * 86400)
            b.bruit(40, jours * 86400 - 600)
            if bridage is not None:
                b.bridage((jours - bridage) * 86400)
            j.ecrire(os.path.join(banc.dossier, "journal"))
            journaux.journalctl_factice(banc.outils, os.path.join(banc.dossier, "journal"))
            doc, _ = analyser(moteur, banc)
            obtenu = (ligne(doc, "chaleur"), ligne(doc, "arrets"), regles(doc))
            verifier(obtenu == (chaleur, arrets, []), f"{nom} : {obtenu}")
        finally:
            banc.fermer()
    return 0


def ouvrir_au_compte(banc):
    """The bench made reachable by an ordinary account: the folders, as / and /var/log are."""
    for racine, dossiers, _ in os.walk(banc.dossier):
        for d in [racine] + [os.path.join(racine, x) for x in dossiers]:
            os.chmod(d, os.stat(d).st_mode | 0o755)
    os.chmod(banc.maison, 0o777)
    d = os.path.realpath(banc.dossier)
    racine_temp = os.path.realpath(tempfile.gettempdir())
    while d.startswith(racine_temp + os.sep):
        os.chmod(d, os.stat(d).st_mode | 0o005)
        d = os.path.dirname(d)


def analyser_en_compte(moteur, banc):
    """One run of the engine as an ordinary account outside every reader group."""
    sortie = os.path.join(banc.dossier, f"sortie-{time.monotonic_ns()}")
    os.makedirs(sortie)
    os.chmod(sortie, 0o777)
    devant = []
    if os.geteuid() == 0:
        setpriv = shutil.which("setpriv") or "/usr/bin/setpriv"
        devant = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"]
    debut = time.time()
    r = subprocess.run(devant + [moteur, "--duree-echantillon", "0", "--sans-pause", "--dossier-sortie",
                                 sortie, "--langue", "en"], env=banc.environnement(),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    fin = time.time()
    verifier(r.returncode == 0, f"statut {r.returncode}, erreur :\n{r.stderr.decode()}")
    return document(rapport_ecrit(r, sortie, debut, fin)["json"])


# (case, thermal counters of 4 processors and their package or None, login records or
#  None, findings, chaleur line, arrets line)
SANS_JOURNAL = "your account cannot read the system journal (adm group); add it to the adm group, or " \
    "run the analysis as administrator"
CAS_SANS_JOURNAL = [
    ("compteurs_et_registre", ([1, 6, 0, 2], 3),
     [("demarrage", -45), ("arret", -44), ("demarrage", -20), ("niveau5", -20), ("connexion", -19.9),
      ("arret", -19), ("demarrage", -10), ("connexion", -9.9), ("demarrage", -3.5), ("connexion", -3.4)],
     ["R4-bridage-thermique/2", "R5-plantages/2", "R9-refroidissement-physique/2"],
     ("ALERTE", "6 thermal-protection event(s) since the last start, 3.5 days ago (processor counters)"),
     ("ALERTE", "1 abnormal shutdown(s) in 30 days (login records)")),
    ("rien", None, None, [],
     ("NON EVALUE", "thermal events not counted: " + SANS_JOURNAL),
     ("NON EVALUE", "shutdowns not counted: " + SANS_JOURNAL)),
]


def groupe_sans_journal(moteur):
    """An ordinary account outside the journal's reader groups: the processor's counters
    and the login records count instead, or the lines say why nothing did."""
    raison = journaux.indisponible() or connexions.indisponible()
    if raison:
        print(raison)
        return SAUTE
    for nom, compteurs, registre, attendues, chaleur, arrets in CAS_SANS_JOURNAL:
        banc = Banc()
        try:
            maintenant = time.time()
            fixe(banc.racine, banc.maison, banc.outils, maintenant)
            if compteurs:
                sysfs.bridage_thermique(banc.racine, *compteurs)
            if registre:
                connexions.registre(os.path.join(banc.racine, "var/log/wtmp"),
                                    [(n, maintenant + j * 86400) for n, j in registre])
            dossier = os.path.join(banc.dossier, "journal")
            journal_ferme(dossier, maintenant, 65534)
            # The engine itself runs as that account: so does the journalctl it starts.
            journaux.journalctl_factice(banc.outils, dossier)
            ouvrir_au_compte(banc)
            doc = analyser_en_compte(moteur, banc)
            obtenu = (regles(doc), ligne(doc, "chaleur"), ligne(doc, "arrets"))
            verifier(doc["Machine"]["Administrateur"] is False, "lance en administrateur")
            verifier(obtenu == (attendues, chaleur, arrets), f"{nom} : {obtenu}")
        finally:
            banc.fermer()
    return 0


# ---------------------------------------------------------------- packages

def chemin_systeme_pour(outil):
    """The real checkers start other programs (dpkg-query, ldconfig): the fake gives
    them the system's PATH, the engine's own PATH holding only fakes."""
    with open(outil) as f:
        lignes = f.read().splitlines(True)
    with open(outil, "w") as f:
        f.writelines(lignes[:1] + ["PATH=/usr/sbin:/usr/bin:/sbin:/bin; export PATH\n"] + lignes[1:])


FAMILLES = {
    # name: (build, install, fake, package manager to put on PATH)
    "debian": (paquets.construire_deb, paquets.installer_deb, paquets.debsums_factice, "apt"),
    "rpm": (paquets.construire_rpm, paquets.installer_rpm, paquets.rpm_factice, "dnf"),
    "pacman": (paquets.construire_pacman, paquets.installer_pacman, paquets.pacman_factice, "pacman"),
}


def groupe_paquets(moteur, famille):
    """The real debsums, rpm or pacman on a scratch root: a changed program, an edited
    configuration file and a deleted documentation file are 2 altered files."""
    construire, installer, factice, gestionnaire = FAMILLES[famille]
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        racine_paquets = os.path.join(banc.dossier, "paquets")
        try:
            installer(racine_paquets, construire(os.path.join(banc.dossier, "construction")))
            outil = factice(banc.outils, racine_paquets)
        except paquets.Indisponible as e:
            print(f"{famille} : {e}")
            return SAUTE
        chemin_systeme_pour(outil)
        if gestionnaire != "pacman":
            script(banc.outils, gestionnaire, "exit 0\n")
        doc, _ = analyser(moteur, banc)
        verifier((doc["Systeme"]["EtatPaquets"], doc["Systeme"]["PaquetsAlteres"]) == ("ok", 0),
                 f"paquet intact : {doc['Systeme']}")
        verifier(ligne(doc, "paquets") == ("OK", "no altered file detected"), f"{ligne(doc, 'paquets')}")

        paquets.modifier(racine_paquets, paquets.PROGRAMME)
        paquets.modifier(racine_paquets, paquets.CONFIGURATION)
        paquets.supprimer(racine_paquets, paquets.DOCUMENTATION)
        environnements = [{}]
        if famille == "pacman":
            # pacman speaks the user's language; the engine must read it in C all the same.
            try:
                locales = paquets.locale_francaise(banc.dossier)
                environnements.append({"LOCPATH": locales, "LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8"})
            except paquets.Indisponible as e:
                print("locale francaise indisponible :", e)
        for env in environnements:
            doc, _ = analyser(moteur, banc, env=env)
            verifier((doc["Systeme"]["EtatPaquets"], doc["Systeme"]["PaquetsAlteres"]) == ("altere", 2),
                     f"{env} : {doc['Systeme']}")
            constat = [c for c in doc["Constats"] if c["Regle"] == "R11-paquets-abimes"]
            verifier(len(constat) == 1 and constat[0]["Technique"] == f"{gestionnaire} : 2 fichier(s) altere(s)",
                     f"{env} : {constat}")
            verifier(ligne(doc, "paquets") == ("ALERTE", "2 altered file(s)"), f"{env} : {ligne(doc, 'paquets')}")
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- drives

REFUS = disques.reponse_refusee
SAIN = disques.reponse_smartctl
DROITS = "this drive's SMART status can only be read with administrator rights (sudo)"

# (sysfs machine, smartctl's answers, state, measure, findings, drives asked)
CAS_DISQUES = {
    "sata_sain": ("sata", {"/dev/sda": SAIN(True)}, "OK", "no fault reported by SMART", [], ["/dev/sda"]),
    "nvme_malade": ("nvme", {"/dev/nvme0n1": SAIN(False, "/dev/nvme0n1")}, "ALERTE", "SMART",
                    ["R6-disque-sante/3"], ["/dev/nvme0n1"]),
    "lvm_luks_nvme": ("lvm_luks_nvme", {"/dev/nvme0n1": SAIN(True, "/dev/nvme0n1")}, "OK",
                      "no fault reported by SMART", [], ["/dev/nvme0n1"]),
    # Run as a user (see EN_UTILISATEUR), smartctl cannot open the drive: no verdict,
    # never "OK", and the line says whose rights it takes.
    "sata_refuse": ("sata", {"/dev/sda": REFUS()}, "NON EVALUE", DROITS, [], ["/dev/sda"]),
    "raid1_a_moitie": ("raid1", {"/dev/sda": SAIN(True), "/dev/sdb": REFUS("/dev/sdb")}, "NON EVALUE",
                       DROITS, [], ["/dev/sda", "/dev/sdb"]),
    "emmc": ("emmc", {"/dev/mmcblk0": SAIN(True, "/dev/mmcblk0")}, "NON EVALUE",
             "a memory card or eMMC storage has no SMART self-test", [], []),
}
EN_UTILISATEUR = {"sata_refuse", "raid1_a_moitie"}


def virtio(racine):
    """A virtual machine's virtio disk, as this machine has: the real smartctl finds no
    SMART in it."""
    disques.disque(racine, "vda", "pci0000:00/0000:00:02.0/virtio1", 253, 0)
    return "/dev/vda", ["/dev/vda"]


def groupe_disques(moteur):
    """The drives behind / found in sysfs trees of real layouts, each asked of smartctl."""
    cas = dict(CAS_DISQUES)
    if shutil.which("smartctl", path="/usr/sbin:/sbin:/usr/bin:/bin"):
        # As root, the drive itself has nothing to tell; as a user, smartctl cannot ask.
        cas["virtio_reel"] = ("virtio", {}, "NON EVALUE",
                              "the drive provides no SMART self-assessment" if os.geteuid() == 0 else DROITS,
                              [], ["/dev/vda"])
    for nom, (machine, reponses, etat, mesure, constats, demandes) in cas.items():
        banc = Banc()
        try:
            fixe(banc.racine, banc.maison, banc.outils, time.time())
            construire = virtio if machine == "virtio" else disques.SCENARIOS[machine]
            source, _ = construire(banc.racine)
            disques.findmnt_factice(banc.outils, source)
            disques.smartctl_factice(banc.outils, reponses)
            trace = os.path.join(banc.dossier, "appels-smartctl")
            espion(banc.outils, "smartctl", trace)
            utilisateur = nom in EN_UTILISATEUR and os.geteuid() == 0
            if utilisateur:
                ouvrir_au_compte(banc)
                os.chmod(banc.dossier, 0o777)  # the spy writes its trace there
            doc, _ = analyser(moteur, banc, utilisateur=utilisateur)
            obtenu = (ligne(doc, "disque_sante"), regles(doc), [a.split()[-1] for a in appels(trace)])
            verifier(obtenu == ((etat, mesure), constats, demandes), f"{nom} : {obtenu}")
        finally:
            banc.fermer()
    return 0


def installer_dans_la_racine(banc):
    """The test package installed by the real dpkg into the fixture root itself, the
    bench then opened to the ordinary account; False (having said why) without dpkg."""
    try:
        paquets.installer_deb(banc.racine, paquets.construire_deb(os.path.join(banc.dossier, "deb")))
    except paquets.Indisponible as e:
        print(e)
        return False
    # The real dpkg and dpkg-query where the test build looks for the system's programs.
    for outil in ("dpkg", "dpkg-query"):
        lien = os.path.join(banc.outils, outil)
        if not os.path.exists(lien):
            os.symlink(shutil.which(outil, path="/usr/bin:/bin"), lien)
    ouvrir_au_compte(banc)
    return True


def groupe_paquets_dpkg(moteur):
    """Debian without debsums: the system's own dpkg --verify, really run over the
    fixture root's dpkg database, by an ordinary account and by root."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        dpkg = shutil.which("dpkg", path="/usr/bin:/bin")
        if not dpkg:
            print("dpkg introuvable")
            return SAUTE
        script(banc.outils, "apt", "exit 0\n")
        if not installer_dans_la_racine(banc):
            return SAUTE
        doc, _ = analyser(moteur, banc, utilisateur=True)
        verifier(ligne(doc, "paquets") == ("OK", "no altered file detected"), f"{ligne(doc, 'paquets')}")

        paquets.modifier(banc.racine, paquets.PROGRAMME)
        paquets.modifier(banc.racine, paquets.CONFIGURATION)  # the administrator's to change
        paquets.supprimer(banc.racine, paquets.DOCUMENTATION)
        doc, _ = analyser(moteur, banc)
        verifier((doc["Systeme"]["EtatPaquets"], doc["Systeme"]["PaquetsAlteres"]) == ("altere", 2),
                 f"{doc['Systeme']}")
        constat = [c for c in doc["Constats"] if c["Regle"] == "R11-paquets-abimes"]
        verifier(len(constat) == 1 and constat[0]["Technique"] == "apt : 2 fichier(s) altere(s)", f"{constat}")
        verifier(ligne(doc, "paquets") == ("ALERTE", "2 altered file(s)"), f"{ligne(doc, 'paquets')}")
        if os.geteuid() == 0:
            # Closed to others, as root-only files are: the account cannot tell.
            os.chmod(os.path.join(banc.racine, paquets.PROGRAMME.lstrip("/")), 0o700)
            doc, _ = analyser(moteur, banc, utilisateur=True)
            attendu = ("ALERTE", "1 altered file(s); 1 file unreadable without administrator rights, not checked")
            verifier(ligne(doc, "paquets") == attendu, f"{ligne(doc, 'paquets')}")
            # A folder closed to others, and the folder and file inside: dpkg calls both
            # "missing (Permission denied)"; the file counts once, the folder not at all,
            # as the real debsums counts them on the same root.
            os.chmod(os.path.join(banc.racine, "usr/share/doc"), 0o700)
            doc, _ = analyser(moteur, banc, utilisateur=True)
            attendu = ("OK", "no altered file detected; 2 files unreadable without administrator rights, not checked")
            verifier(ligne(doc, "paquets") == attendu, f"{ligne(doc, 'paquets')}")
            debsums = shutil.which("debsums", path="/usr/bin:/bin")
            if debsums:
                r = subprocess.run(UTILISATEUR + [debsums, f"--root={banc.racine}", "-c"], capture_output=True,
                                   timeout=120, env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C"})
                refus = [l for l in r.stderr.decode().splitlines()
                         if l.startswith("debsums: can't open ") and l.endswith("(Permission denied)")]
                verifier(len(refus) == 2, f"debsums : {r.stderr.decode()}")
        return 0
    finally:
        banc.fermer()


def groupe_attente_sans_commande(moteur):
    """Nothing runs during the sampling wait: every command of the run (the laptop's
    journal, drive and package tools, and the real dpkg) is noted with the time it
    started, and none falls within the wait that follows progress line 2."""
    banc = Banc()
    try:
        portable(banc.racine, banc.maison, banc.outils, time.time())
        script(banc.outils, "apt", "exit 0\n")
        for outil in ("dpkg", "dpkg-query"):
            os.symlink(shutil.which(outil, path="/usr/bin:/bin"), os.path.join(banc.outils, outil))
        trace = os.path.join(banc.dossier, "appels")
        for outil in sorted(os.listdir(banc.outils)):
            reel = os.path.join(banc.outils, outil + "-note")
            os.rename(os.path.join(banc.outils, outil), reel)
            script(banc.outils, outil, f"echo \"$(/bin/date +%s%N) {outil}\" >> '{trace}'\nexec '{reel}' \"$@\"\n")
        instants = {}
        p = subprocess.Popen([moteur, "--duree-echantillon", "4", "--sans-pause", "--dossier-sortie", banc.sortie,
                              "--langue", "en"], env=banc.environnement(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        for l in p.stdout:
            if l.startswith(b"PROGRES|"):
                instants[int(l.split(b"|")[1])] = time.time_ns()
        verifier(p.wait(timeout=60) == 0, "statut du moteur")
        appeles = [(int(t), nom) for t, nom in (l.split() for l in appels(trace))]
        verifier(appeles, "aucune commande notee")
        # A line is read a moment after it is printed, the more so on a busy machine:
        # the wait began before line 2 was read and lasts 4 s, so the 2.5 s after that
        # read lie within it unless the reader lagged by more than 1.5 s.
        pendant = [nom for t, nom in appeles if instants[2] <= t <= instants[2] + 2.5e9]
        verifier(not pendant, f"pendant l'attente : {pendant}")
        # The same allowance for the reader's lag: line 2 may have been read up to
        # 1.5 s after it was printed.
        verifier(instants[3] - instants[2] >= 2.5e9, "l'attente a dure moins de 4 s")
        return 0
    finally:
        banc.fermer()


SYSTEME = "/usr/bin:/usr/sbin:/bin:/sbin"
OUTILS_DE_RAPPORT = ["smartctl", "debsums", "rpm", "pacman", "journalctl", "findmnt", "needs-restarting",
                     "dpkg", "apt", "dnf"]


def groupe_programmes_systeme(moteur):
    """The shipped engine runs the system's own tools: never one of the PATH's as root,
    and for an ordinary account only those the system's folders lack."""
    if MOTEUR_LIVRE is None:
        print("moteur livre non donne")
        return SAUTE
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        for outil in os.listdir(banc.outils):
            os.remove(os.path.join(banc.outils, outil))
        traces = os.path.join(banc.dossier, "traces")
        os.makedirs(traces)
        os.chmod(traces, 0o777)
        for outil in OUTILS_DE_RAPPORT:
            script(banc.outils, outil, f"echo \"$*\" > '{traces}/{outil}'\nexit 1\n")
        ouvrir_au_compte(banc)
        absents = {o for o in OUTILS_DE_RAPPORT if not shutil.which(o, path=SYSTEME)}
        comptes = [True] + ([False] if os.geteuid() == 0 else [])
        for utilisateur in comptes:
            analyser(MOTEUR_LIVRE, banc, utilisateur=utilisateur)
            appeles = set(os.listdir(traces))
            permis = absents if utilisateur else set()
            verifier(appeles <= permis, f"utilisateur={utilisateur} : PATH's {sorted(appeles - permis)} run")
            if utilisateur:
                # needs-restarting is asked whenever found: the PATH's, as a last resort.
                verifier("needs-restarting" not in absents or "needs-restarting" in appeles,
                         f"le PATH en dernier recours : {sorted(appeles)}")
            for f in appeles:
                os.remove(os.path.join(traces, f))
        if os.geteuid() == 0 and shutil.which("smartctl", path="/usr/sbin:/sbin"):
            # Debian's plain `su` PATH, without /usr/sbin, on this machine itself.
            doc, _ = analyser(MOTEUR_LIVRE, banc, env={"PATH": "/usr/local/bin:/usr/bin:/bin",
                                                       "SORVANE_RACINE": ""})
            verifier(ligne(doc, "disque_sante")[1] != "Install the smartmontools package to check the drive",
                     f"{ligne(doc, 'disque_sante')}")
        return 0
    finally:
        banc.fermer()


# (udisks2's drives, state, measure, findings, technical line of the finding)
CAS_UDISKS = {
    "sain": ({"sda": udisks.ata_sain()}, "OK", "no fault reported by SMART", [], None),
    "defaillant": ({"sda": udisks.ata_sain(SmartFailing=True)}, "ALERTE", "SMART", ["R6-disque-sante/3"],
                   "udisks2 (SMART) : etat degrade"),
    "autotest_echoue": ({"sda": udisks.ata_sain(SmartSelftestStatus="error_read")}, "ALERTE", "SMART",
                        ["R6-disque-sante/3"], "udisks2 (SMART) : etat degrade"),
    "smart_desactive": ({"sda": udisks.ata_sain(SmartEnabled=False)}, "NON EVALUE",
                        "SMART self-monitoring is turned off on this drive: turn it on in the Disks utility",
                        [], None),
    # No ATA properties (an NVMe drive in udisks2 2.9), no smartctl: the account's rights.
    "sans_ata": ({"sda": None}, "NON EVALUE",
                 "this drive's SMART status can only be read with administrator rights (sudo)", [], None),
    # udisks2 not running: never started for the engine.
    "sans_service": (None, "NON EVALUE",
                     "this drive's SMART status can only be read with administrator rights (sudo)", [], None),
}


def groupe_disques_udisks(moteur):
    """Drive health from udisks2 on a private bus, the engine run by an ordinary account
    without smartctl."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        source, _ = disques.SCENARIOS["sata"](banc.racine)
        disques.findmnt_factice(banc.outils, source)
        ouvrir_au_compte(banc)
        try:
            bus = udisks.Bus(banc.dossier).__enter__()
        except udisks.Indisponible as e:
            print(e)
            return SAUTE
        try:
            for nom, (drives, etat, mesure, constats, technique) in CAS_UDISKS.items():
                if drives is None:
                    bus.arreter_service()
                else:
                    bus.servir(drives)
                doc, duree = analyser(moteur, banc, env={"DBUS_SYSTEM_BUS_ADDRESS": bus.adresse},
                                      utilisateur=True)
                obtenu = (ligne(doc, "disque_sante"), regles(doc))
                verifier(obtenu == ((etat, mesure), constats), f"{nom} : {obtenu}")
                if technique:
                    verifier(doc["Constats"][0]["Technique"] == technique, f"{nom} : {doc['Constats']}")
                verifier(duree < 20, f"{nom} : {duree} s")
        finally:
            bus.fermer()
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- start-up time

# (system manager's start or None for no manager on the bus, whether the fixture root
# starts with systemd, user manager's (start, ready) or None; line's state and
# measure, findings, words the explanation holds)
CAS_DEMARRAGE = {
    "mint_docker": ("mint_docker", True, (31.0, 1.2), "OK",
                    "39 s to the login screen, then 1.2 s to open the session", [], None),
    "portable": ("portable_laptop_mode", True, None, "OK", "11 s to the login screen", [], None),
    "serveur_lent": ("serveur_lent", True, None, "ALERTE", "70 s (no graphical login screen)",
                     ["R13-demarrage-lent/2"],
                     "« pmlogger.service » (32.9 s), which is a system service; "
                     "`systemctl status pmlogger.service` tells what it is for"),
    "sans_gestionnaire": (None, True, None, "NON EVALUE",
                          "the system manager (systemd) does not answer on the D-Bus bus", [], None),
    "sans_systemd": ("mint_docker", False, None, "NON EVALUE",
                     "this system does not start with systemd: the start-up time is not known", [], None),
}


def groupe_demarrage_systemd(moteur):
    """The start-up line and rule R13 from the system manager and the user's own,
    each a stand-in on a private bus, the engine run by an ordinary account."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        ouvrir_au_compte(banc)
        try:
            systeme = udisks.Bus(os.path.join(banc.dossier, "systeme")).__enter__()
        except udisks.Indisponible as e:
            print(e)
            return SAUTE
        session = udisks.Bus(os.path.join(banc.dossier, "session")).__enter__()
        marque = os.path.join(banc.racine, "run", "systemd", "system")
        try:
            for nom, (start, avec_systemd, utilisateur, etat, mesure, constats, mots) in CAS_DEMARRAGE.items():
                if start is None:
                    systeme.arreter_service()
                else:
                    systemd1.servir(systeme, systemd1.DEMARRAGES[start])
                if utilisateur is None:
                    session.arreter_service()
                else:
                    systemd1.servir(session, systemd1.gestionnaire_utilisateur(*utilisateur))
                if avec_systemd:
                    os.makedirs(marque, exist_ok=True)
                    ouvrir_au_compte(banc)
                elif os.path.isdir(marque):
                    os.rmdir(marque)
                doc, duree = analyser(moteur, banc, env={"DBUS_SYSTEM_BUS_ADDRESS": systeme.adresse,
                                                         "DBUS_SESSION_BUS_ADDRESS": session.adresse},
                                      utilisateur=True)
                obtenu = (ligne(doc, "duree_demarrage"), [r for r in regles(doc) if r.startswith("R13")])
                verifier(obtenu == ((etat, mesure), constats), f"{nom} : {obtenu}")
                if mots:
                    c = [c for c in doc["Constats"] if c["Regle"].startswith("R13")][0]
                    verifier(mots in c["Explication"], f"{nom} : {c['Explication']}")
                    verifier(c["Reparation"] == "MANUELLE" and "systemd-analyze critical-chain" in c["Ou"],
                             f"{nom} : {c}")
                    verifier("espace utilisateur 47.8 s" in c["Technique"]
                             and "pmlogger.service @14.9s +32.9s" in c["Technique"], f"{nom} : {c['Technique']}")
                verifier(duree < 20, f"{nom} : {duree} s")
        finally:
            systeme.fermer()
            session.fermer()
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- one application, many processes

APPLICATION_DOUZE = r"""
import multiprocessing, os, sys, time

def travailler():
    # About a sixth of one processor each: no process is worth a word alone.
    while True:
        fin = time.monotonic() + 0.016
        while time.monotonic() < fin:
            pass
        time.sleep(0.084)

if __name__ == "__main__":
    multiprocessing.set_start_method("fork")
    enfants = [multiprocessing.Process(target=travailler) for _ in range(11)]
    for e in enfants:
        e.start()
    print("pret", flush=True)
    travailler()
"""


def groupe_application_douze(moteur):
    """A real program of twelve processes (a parent and eleven workers, as a browser
    and its renderers), run by an ordinary account outside any desktop scope: judged
    as one application, its processor share beside the sum `top` would show."""
    banc = Banc()
    # A name of this run's own: another run of this test at the same moment is a
    # second application of the machine, with findings of its own.
    nom = f"sorvapp{os.getpid()}"
    programme = os.path.join(banc.dossier, nom)
    shutil.copy(os.path.realpath(sys.executable), programme)
    os.chmod(programme, 0o755)
    script = ecrire(banc.dossier, "appli.py", APPLICATION_DOUZE)
    ouvrir_au_compte(banc)
    devant = UTILISATEUR if os.geteuid() == 0 else []
    appli = subprocess.Popen(devant + [programme, script], stdout=subprocess.PIPE, start_new_session=True)
    try:
        verifier(appli.stdout.readline().strip() == b"pret", "le programme d'essai n'a pas demarre")
        time.sleep(0.5)
        famille = [appli.pid] + [int(p) for p in open(f"/proc/{appli.pid}/task/{appli.pid}/children").read().split()]
        verifier(len(famille) == 12, f"{len(famille)} processus")
        avant = {p: temps_processeur(p) for p in famille}
        debut = time.time()
        r = lancer(moteur, ["--duree-echantillon", "3", "--sans-pause", "--dossier-sortie", banc.sortie,
                            "--langue", "en"], banc.environnement(racine=False))
        ecoule = time.time() - debut
        somme_top = sum(100 * (temps_processeur(p) - avant[p]) / ecoule for p in famille)
        verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
        doc = document(rapport_ecrit(r, banc.sortie, debut, time.time())["json"])
    finally:
        os.killpg(appli.pid, signal.SIGKILL)
        appli.wait()
        banc.fermer()
    applis = [a for a in doc["Applications"] if a["PID"] == appli.pid]
    verifier(len(applis) == 1, f"applications {doc['Applications']}")
    a = applis[0]
    print(f"{nom} : {a['PctUnCoeur']} % d'un coeur selon le moteur, {somme_top:.1f} % en somme des "
          f"processus (top), {a['NbProcessus']} processus, {a['MemoireGo']} Go")
    verifier(a["NbProcessus"] == 12 and a["Nom"] == nom, f"{a}")
    # Its processes by number, which the application matches windows against.
    verifier(sorted(a["Pids"]) == sorted(famille), f"{a['Pids']} / {famille}")
    # The engine's wait is shorter than the whole run the sum covers.
    verifier(abs(a["PctUnCoeur"] - somme_top) <= max(0.35 * somme_top, 15), f"{a['PctUnCoeur']} / {somme_top:.1f}")
    if somme_top < 60:
        print("machine trop chargee : l'application n'a pas atteint le seuil, constat non evalue")
        return 0
    # Whatever else the machine runs may be judged too: only this program's findings count.
    constats = [c for c in doc["Constats"] if c["Regle"] == "R14-application-gourmande" and nom in c["Technique"]]
    verifier(len(constats) == 1 and constats[0]["Technique"].startswith(f"{nom} (PID {appli.pid}) : "),
             f"constats {[(c['Regle'], c['Technique']) for c in doc['Constats']]}")
    verifier("across 12 processes" in constats[0]["Explication"], constats[0]["Explication"])
    verifier(not [c for c in doc["Constats"] if c["Regle"].startswith("R1-") and nom in c["Technique"]],
             "un processus seul signale")
    verifier(controle(doc, "programmes")["Etat"] == "ALERTE", "ligne programmes pas en alerte")
    return 0


# ---------------------------------------------------------------- time budget

def groupe_budget(moteur):
    """A drive that never answers spends the commands' budget: what is left is not
    evaluated, and the run ends soon after the budget."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        source, _ = disques.sata(banc.racine)
        disques.findmnt_factice(banc.outils, source)
        script(banc.outils, "smartctl", "while :; do :; done\n")
        temoin = os.path.join(banc.dossier, "debsums-lance")
        script(banc.outils, "apt", "exit 0\n")
        script(banc.outils, "debsums", f": > '{temoin}'\nexit 0\n")
        doc, duree = analyser(moteur, banc, env={"SORVANE_BUDGET_COMMANDES": "2"})
        verifier(ligne(doc, "disque_sante")[0] == "NON EVALUE", f"{ligne(doc, 'disque_sante')}")
        verifier(ligne(doc, "paquets") == ("NON EVALUE", "check not started: the time allowed for the "
                                           "scan's commands had run out"), f"{ligne(doc, 'paquets')}")
        verifier(not os.path.exists(temoin), "debsums lance apres la fin du budget")
        verifier(duree < 12, f"{duree:.1f} s pour un budget de 2 s")
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- memory going to the disk

def groupe_echange(moteur):
    """R2-swap-actif when pages move to a disk swap during the sampling wait, not for
    memory promised beyond the RAM."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        # A browser's desktop: more promised than the RAM, plenty available, a disk swap.
        ecrire(banc.racine, "/proc/meminfo",
               "MemTotal:        8000000 kB\nMemAvailable:    4000000 kB\nCommitted_AS:   12000000 kB\n")
        ecrire(banc.racine, "/proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n"
                                           "/dev/dm-2 partition\t999420\t\t260\t\t-2\n")
        minuterie = processus_reels.echange_pendant(banc.racine, (1203, 88412), (1203, 88412), 0)
        minuterie.join()
        doc, _ = analyser(moteur, banc, duree=1)
        verifier("R2-swap-actif/2" not in regles(doc), f"sans echange : {regles(doc)}")
        # The kernel writes pages to the swap while the engine waits.
        minuterie = processus_reels.echange_pendant(banc.racine, (1203, 88412), (1250, 91000), 1.0)
        try:
            doc, _ = analyser(moteur, banc, duree=3)
        finally:
            minuterie.cancel()
        verifier("R2-swap-actif/2" in regles(doc), f"avec echange : {regles(doc)}")
        constat = [c for c in doc["Constats"] if c["Regle"] == "R2-swap-actif"][0]
        verifier(constat["Technique"] == "Commit 11.44 Go > RAM physique 7.6 Go", constat["Technique"])
        verifier(ligne(doc, "memoire")[0] == "ALERTE", f"{ligne(doc, 'memoire')}")
        return 0
    finally:
        banc.fermer()


# ---------------------------------------------------------------- processor speed

def groupe_frequence(moteur):
    """The speed cap, over every cpufreq policy; an idle processor at its lowest speed
    is no finding."""
    cas = [(sysfs.processeur_au_repos, None), (sysfs.grand_petit, None),
           (sysfs.processeur_bride, "1800000 kHz / 4600000 kHz = 39.0%")]
    for construire, technique in cas:
        banc = Banc()
        try:
            fixe(banc.racine, banc.maison, banc.outils, time.time())
            construire(banc.racine)
            doc, _ = analyser(moteur, banc)
            trouves = [c["Technique"] for c in doc["Constats"] if c["Regle"] == "R4-frequence-basse"]
            verifier(trouves == ([technique] if technique else []), f"{construire.__name__} : {trouves}")
        finally:
            banc.fermer()
    return 0


# ---------------------------------------------------------------- the real formats

def debian(bureaux):
    """The real autostart entries' packages, or None: the group is then skipped."""
    try:
        return autostart.telecharger(sorted({p for b in bureaux for p in autostart.BUREAUX[b]}))
    except autostart.Indisponible as e:
        print(f"paquets Debian indisponibles : {e}")
        return None


def groupe_autostart_debian(moteur):
    """Debian 12's stock GNOME, KDE Plasma and XFCE counted by the engine under each
    desktop: well below the threshold; a user's own entries still count."""
    debs = debian(autostart.BUREAUX)
    if debs is None:
        return SAUTE
    entree = "[Desktop Entry]\nType=Application\nName={0}\nExec={1}\n"
    for bureau, paquets in autostart.BUREAUX.items():
        banc = Banc()
        try:
            fixe(banc.racine, banc.maison, banc.outils, time.time())
            ecrites = autostart.installer({p: debs[p] for p in paquets}, banc.racine)
            verifier(len(ecrites) >= 15, f"{bureau} : {len(ecrites)} entrees seulement")
            for courant in (bureau, None):
                env = {"XDG_CURRENT_DESKTOP": courant} if courant else {}
                doc, _ = analyser(moteur, banc, env=env)
                verifier(doc["Systeme"]["NbDemarrage"] == 0,
                         f"{bureau} sous {courant} : {doc['Systeme']['NbDemarrage']} programmes comptes")
                verifier(controle(doc, "demarrage_auto") == {
                    "Cle": "demarrage_auto", "Point": "Programs launched at login", "Etat": "OK",
                    "Mesure": "0 active entry/entries"}, f"{bureau} : {controle(doc, 'demarrage_auto')}")
            # The user's own programs, one through flatpak, one behind "sh -c": all
            # count, to the threshold. Their copy switching a system entry off, or of
            # a part of the desktop switched back on, adds nothing.
            autostart_maison = os.path.join(banc.maison, ".config", "autostart")
            for i, commande in enumerate(["dropbox start -i", "/usr/bin/flatpak run org.signal.Signal",
                                          "sh -c 'sleep 20 && conky'", "steam -silent", "discord",
                                          "env LANG=C skypeforlinux", "/opt/zoom/ZoomLauncher"]):
                ecrire(autostart_maison, f"perso{i}.desktop", entree.format(f"perso{i}", commande))
            ecrire(autostart_maison, "nm-applet.desktop", entree.format("nm", "nm-applet") + "Hidden=false\n")
            ecrire(autostart_maison, "xdg-user-dirs.desktop", "[Desktop Entry]\nHidden=true\n")
            doc, _ = analyser(moteur, banc, env={"XDG_CURRENT_DESKTOP": bureau})
            verifier(doc["Systeme"]["NbDemarrage"] == 7, f"{bureau} + 7 : {doc['Systeme']['NbDemarrage']}")
            verifier(not [c for c in doc["Constats"] if c["Regle"].startswith("R8")], f"{bureau} : R8 a 7")
            ecrire(autostart_maison, "perso7.desktop", entree.format("perso7", "keepassxc"))
            doc, _ = analyser(moteur, banc, env={"XDG_CURRENT_DESKTOP": bureau})
            r8 = [c["Technique"] for c in doc["Constats"] if c["Regle"] == "R8-demarrage-charge"]
            verifier(r8 == ["autostart XDG + unites systemd --user actives : 8"], f"{bureau} : R8 {r8}")
        finally:
            banc.fermer()
    return 0


def mois_sain(maintenant):
    """A month of a desktop restarted twice a day from the session menu, every end
    clean: reboots and power-offs in systemd 252's words, a logout before each."""
    j = journaux.Journal()
    for i in range(60):
        debut = maintenant - 30 * 86400 + i * 43200 + 60
        b = j.demarrage(debut)
        b.bruit(20, 3600 if i < 59 else maintenant - debut - 600)
        if i < 59:
            b.fin_de_session(b.fin + 30)
            b.extinction("poweroff" if i % 2 else "reboot", "252")
    return j


def gnome_debian(banc, debs, portable_, maintenant):
    """A stock Debian 12 GNOME machine in good health, as the kernel and the packages
    lay it out: a laptop with its battery and a wireless mouse, or a desktop whose
    firmware declares an empty battery slot and leaves its names to placeholders.
    Either is used daily: an idle processor at its lowest speed, more memory promised
    than the RAM (a browser's desktop) with a quiet swap partition, a sound NVMe drive,
    intact packages, and the journal of a month of restarts twice a day."""
    r = banc.racine
    ecrire(r, "/proc/meminfo", "MemTotal:       16384000 kB\nMemFree:         6000000 kB\n"
                               "MemAvailable:   11000000 kB\nCommitted_AS:   21000000 kB\n")
    ecrire(r, "/proc/swaps", "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                             "/dev/nvme0n1p3                          partition\t999420\t\t31744\t\t-2\n")
    ecrire(r, "/proc/vmstat", processus_reels.vmstat(1203, 88412))
    ecrire(r, "/proc/uptime", "14000.00 50000.00\n")
    ecrire(r, "/proc/sys/kernel/osrelease", "6.1.0-28-amd64\n")
    os.makedirs(os.path.join(r, "usr/lib/modules/6.1.0-28-amd64/kernel"))
    ecrire(r, "/etc/os-release", 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nID=debian\n')
    # Debian's kernel keeps pressure accounting on; an idle machine's counters.
    ecrire(r, "/proc/pressure/cpu", "some avg10=0.00 avg60=0.12 avg300=0.31 total=48211637\n"
                                    "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n")
    ecrire(r, "/proc/pressure/memory", "some avg10=0.00 avg60=0.00 avg300=0.00 total=1310\n"
                                       "full avg10=0.00 avg60=0.00 avg300=0.00 total=1020\n")
    ecrire(r, "/proc/pressure/io", "some avg10=0.00 avg60=0.02 avg300=0.04 total=9811201\n"
                                   "full avg10=0.00 avg60=0.00 avg300=0.00 total=7703382\n")
    processus(r, 1, "systemd", [b"/sbin/init"], 12000)
    processus(r, 900, "gnome-shell", [b"/usr/bin/gnome-shell"], 250000)
    sysfs.processeur_au_repos(r)
    os.makedirs(os.path.join(r, "var/log/journal"))
    mois_sain(maintenant).ecrire(os.path.join(banc.dossier, "journal"))
    journaux.journalctl_factice(banc.outils, os.path.join(banc.dossier, "journal"))
    disques.nvme(r)
    disques.findmnt_factice(banc.outils, "/dev/nvme0n1p2")
    disques.smartctl_factice(banc.outils, {"/dev/nvme0n1": SAIN(True, "/dev/nvme0n1")})
    script(banc.outils, "debsums", '[ "$*" = "-c" ] && exit 0\nexit 255\n')
    if portable_:
        ecrire(r, "/proc/cpuinfo", "processor\t: 0\nmodel name\t: 12th Gen Intel(R) Core(TM) i5-1235U\n")
        ecrire(r, "/sys/class/dmi/id/sys_vendor", "LENOVO\n")
        ecrire(r, "/sys/class/dmi/id/product_name", "21AH00FGFR\n")
        sysfs.secteur(r, branche=False)
        sysfs.batterie(r, "BAT0")  # 42 of 57 Wh: 26% worn, nothing to report
        sysfs.batterie_souris(r, capacite=4)
        processus_reels.navigateur_firefox(r, 3000)
        ecrire(banc.maison, ".mozilla/firefox/k3x9.default-esr/prefs.js",
               'user_pref("browser.startup.homepage_override.mstone", "115.0");\n')
    else:
        ecrire(r, "/proc/cpuinfo", "processor\t: 0\nmodel name\t: AMD Ryzen 5 5600G with Radeon Graphics\n")
        ecrire(r, "/sys/class/dmi/id/sys_vendor", "To Be Filled By O.E.M.\n")
        ecrire(r, "/sys/class/dmi/id/product_name", "To Be Filled By O.E.M.\n")
        sysfs.batterie_fantome(r)
        sysfs.batterie_souris(r, "hid-00:1f:20:aa:bb:cc-battery", capacite=2)
        pids = processus_reels.navigateur_chromium(r, 2000, onglets=3)
        # Sandboxed children hide their program file: the rewritten line alone names it.
        for pid in pids[1:]:
            os.remove(os.path.join(r, f"proc/{pid}/exe"))
        processus_reels.etat_local(banc.maison, etat=2)
    processus_reels.dossiers_utilisateur(banc.maison)
    autostart.installer({p: debs[p] for p in autostart.BUREAUX["GNOME"]}, r)
    script(banc.outils, "apt", "exit 0\n")


def banc_gnome(portable_, *raisons):
    """The bench of gnome_debian, or None (having said why) when the tools that build
    it are missing: the journal's, or those whose `raisons` are given."""
    raison = journaux.indisponible() or next((r for r in raisons if r), None)
    if raison:
        print(raison)
        return None
    debs = debian(["GNOME"])
    if debs is None:
        return None
    banc = Banc()
    try:
        gnome_debian(banc, debs, portable_, time.time())
    except BaseException:
        banc.fermer()
        raise
    return banc


def groupe_gnome(moteur, portable_):
    """A whole run on a stock GNOME laptop or desktop: no finding at all."""
    banc = banc_gnome(portable_)
    if banc is None:
        return SAUTE
    try:
        doc, _ = analyser(moteur, banc, env={"XDG_CURRENT_DESKTOP": "GNOME"})
        if not verifier_disque(doc, banc.racine):
            print("disque de test presque plein : verdict sans objet")
            return SAUTE
        verifier(doc["Constats"] == [], "constats sur une machine saine :\n" +
                 "\n".join(f"{c['Regle']} : {c['Technique']}" for c in doc["Constats"]))
        verifier(doc["Score"] == {"Problemes": 0, "Vigilances": 0, "Infos": 0}, f"score {doc['Score']}")
        machine, systeme = doc["Machine"], doc["Systeme"]
        verifier(machine["EstPortable"] == portable_, f"EstPortable {machine['EstPortable']}")
        verifier(systeme["NbDemarrage"] == 0, f"NbDemarrage {systeme['NbDemarrage']}")
        attendues = {
            "memoire": ("OK", "10.49 GB free out of 15.6 GB (67.0%)"),
            "redemarrage": ("OK", "on for 0.16 days"),
            "chaleur": ("OK", "0 thermal-protection event(s) in 14 days"),
            "arrets": ("OK", "0 abnormal shutdown(s) in 30 days"),
            "disque_sante": ("OK", "no fault reported by SMART"),
            "paquets": ("OK", "no altered file detected"),
            "attente": ("OK", "processor 0.0 %, memory 0.0 %, disk 0.0 %"),
        }
        obtenues = {cle: ligne(doc, cle) for cle in attendues}
        verifier(obtenues == attendues, f"lignes :\n{obtenues}\nattendu :\n{attendues}")
        if portable_:
            verifier((machine["Fabricant"], machine["Modele"]) == ("LENOVO", "21AH00FGFR"), f"{machine}")
            verifier(systeme["UsureBatterie"] == 26.0, f"UsureBatterie {systeme['UsureBatterie']}")
            verifier(controle(doc, "batterie")["Mesure"] == "wear 26.0% (74.0% of original capacity remaining)",
                     f"{controle(doc, 'batterie')}")
            # Firefox ESR: 10 processes, their proportional sizes (their resident
            # sizes would say 1094 MB).
            verifier(controle(doc, "navigateur")["Mesure"] == "Mozilla Firefox: 0.5 GB (3% of memory), 3 pages loaded",
                     f"{controle(doc, 'navigateur')}")
        else:
            verifier((machine["Fabricant"], machine["Modele"]) == ("inconnu", "inconnu"), f"{machine}")
            verifier(machine["Processeur"] == "AMD Ryzen 5 5600G with Radeon Graphics", machine["Processeur"])
            verifier(systeme["UsureBatterie"] is None, f"UsureBatterie {systeme['UsureBatterie']}")
            verifier(controle(doc, "batterie") == {"Cle": "batterie", "Point": "Battery", "Etat": "SANS OBJET",
                                                   "Mesure": "desktop computer (no battery detected)"},
                     f"{controle(doc, 'batterie')}")
            verifier(controle(doc, "navigateur")["Mesure"] == "Chromium: 0.6 GB (4% of memory), 3 pages loaded",
                     f"{controle(doc, 'navigateur')}")
            verifier(controle(doc, "eco_navigateur")["Mesure"] == "on", f"{controle(doc, 'eco_navigateur')}")
        return 0
    finally:
        banc.fermer()


def groupe_gnome_utilisateur(moteur):
    """The stock GNOME desktop as its ordinary user sees it, without smartmontools nor
    debsums: the packages checked by dpkg, the NVMe drive that udisks2 2.9 cannot judge
    and that only root may ask is "NON EVALUE" and says why."""
    banc = banc_gnome(False, udisks.indisponible())
    if banc is None:
        return SAUTE
    try:
        for outil in ("smartctl", "debsums"):
            os.remove(os.path.join(banc.outils, outil))
        if not installer_dans_la_racine(banc):
            return SAUTE
        with udisks.Bus(banc.dossier) as bus:
            bus.servir({"nvme0n1": None})
            doc, _ = analyser(moteur, banc, env={"XDG_CURRENT_DESKTOP": "GNOME",
                                                 "DBUS_SYSTEM_BUS_ADDRESS": bus.adresse},
                              utilisateur=True)
        non_evalues = [(c["Cle"], c["Mesure"]) for c in doc["Controles"] if c["Etat"] == "NON EVALUE"]
        print(f"{len(non_evalues)} ligne(s) NON EVALUE sur {len(doc['Controles'])} : {non_evalues}")
        verifier(doc["Constats"] == [], f"constats : {doc['Constats']}")
        verifier(ligne(doc, "paquets") == ("OK", "no altered file detected"), f"{ligne(doc, 'paquets')}")
        verifier(ligne(doc, "disque_sante") == ("NON EVALUE", DROITS), f"{ligne(doc, 'disque_sante')}")
        return 0
    finally:
        banc.fermer()


def groupe_navigateurs_emballes(moteur):
    """A snap Chromium and a flatpak Firefox, each holding more than 30% of a small
    machine's memory, their settings in their packagings' folders."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        ecrire(banc.racine, "/proc/meminfo", "MemTotal:        4194304 kB\nMemAvailable:    1000000 kB\n")
        pids = processus_reels.navigateur_chromium(banc.racine, 2000, "/snap/chromium/2890/usr/lib/chromium-browser/chrome",
                                          onglets=3, rss_ko=400000, pss_ko=200000)
        for pid in pids[1:]:
            os.remove(os.path.join(banc.racine, f"proc/{pid}/exe"))
        processus_reels.navigateur_firefox(banc.racine, 3000, "/app/lib/firefox/firefox", onglets=4, rss_ko=900000,
                                  pss_ko=450000)
        maintenant = time.time()
        ancien = ecrire(banc.maison, ".config/chromium/Default/Preferences",
                        '{"performance_tuning":{"high_efficiency_mode":{"state":2}}}')
        os.utime(ancien, (maintenant - 86400, maintenant - 86400))
        processus_reels.etat_local(banc.maison, processus_reels.PROFILS["chromium (snap)"], etat=0)
        ecrire(banc.maison, processus_reels.PROFILS["firefox (flatpak)"] + "/abc.default-release/prefs.js",
               'user_pref("browser.tabs.unloadOnLowMemory", true);\n')
        doc, _ = analyser(moteur, banc)
        techniques = [c["Technique"] for c in doc["Constats"] if c["Regle"] == "R10-navigateur-gourmand"]
        attendues = ["firefox : 12 processus, 5 pages chargees, 1909 Mo = 47% de la RAM, economie memoire=actif",
                     "chromium : 8 processus, 3 pages chargees, 1562 Mo = 38% de la RAM, economie memoire=inactif"]
        verifier(techniques == attendues, f"constats navigateur :\n{techniques}\nattendu :\n{attendues}")
        return 0
    finally:
        banc.fermer()


def groupe_dossier_bureau(moteur):
    """Run by hand, the report goes to the desktop folder the session names."""
    banc = Banc()
    try:
        fixe(banc.racine, banc.maison, banc.outils, time.time())
        for bureau in ("Bureau", "Desktop"):
            if bureau == "Bureau":
                processus_reels.dossiers_utilisateur(banc.maison)
            else:
                os.remove(os.path.join(banc.maison, ".config", "user-dirs.dirs"))
            dossier = os.path.join(banc.maison, bureau)
            debut = time.time()
            r = lancer(moteur, ["--duree-echantillon", "0"], banc.environnement())
            verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
            rapport_ecrit(r, dossier, debut, time.time())
        verifier(len(fichiers_rapport(os.path.join(banc.maison, "Bureau"))) == 2, "rapports dans ~/Bureau")
        return 0
    finally:
        banc.fermer()


def total_pression(ressource):
    with open(f"/proc/pressure/{ressource}") as f:
        return int(f.readline().split("total=")[1])


def groupe_attente_reelle(moteur):
    """The waiting-time line on this machine's own kernel, run as an ordinary
    account while stress-ng keeps more workers busy than there are processors:
    the engine's share beside what /proc/pressure shows over the same seconds."""
    try:
        total_pression("cpu")
    except (OSError, IndexError, ValueError) as e:
        print(f"pas de compteurs d'attente sur ce noyau ({e}) : cas non evalue")
        return SAUTE
    stress = shutil.which("stress-ng") or ("/usr/bin/stress-ng" if os.path.exists("/usr/bin/stress-ng") else None)
    if stress is None:
        print("stress-ng absent : cas non evalue")
        return SAUTE
    banc = Banc()
    try:
        # An ordinary account runs its own copy, in folders it may reach.
        copie = os.path.join(banc.dossier, "sorvane_linux")
        shutil.copy(moteur, copie)
        os.chmod(copie, 0o755)
        os.chmod(banc.dossier, 0o755)
        os.chmod(banc.maison, 0o777)
        os.makedirs(banc.sortie, exist_ok=True)
        os.chmod(banc.sortie, 0o777)
        devant = []
        if os.geteuid() == 0:
            devant = [shutil.which("setpriv") or "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                      "--clear-groups"]
        travail = subprocess.Popen([stress, "--cpu", str(2 * (os.cpu_count() or 1)), "--timeout", "60s",
                                    "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, preexec_fn=sur_tous_les_coeurs)
        try:
            time.sleep(1.0)
            avant, t0 = total_pression("cpu"), time.monotonic()
            debut = time.time()
            r = subprocess.run(devant + [copie, "--duree-echantillon", "2", "--sans-pause", "--dossier-sortie",
                                         banc.sortie, "--langue", "en"],
                               env=banc.environnement(racine=False), stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
            part_noyau = 100 * (total_pression("cpu") - avant) / ((time.monotonic() - t0) * 1e6)
        finally:
            os.killpg(travail.pid, signal.SIGKILL)
            travail.wait()
        verifier(r.returncode == 0, f"statut {r.returncode} {r.stderr.decode()}")
        doc = document(rapport_ecrit(r, banc.sortie, debut, time.time())["json"])
        etat, mesure = ligne(doc, "attente")
        m = re.fullmatch(r"processor ([0-9.]+) %, memory ([0-9.]+) %, disk ([0-9.]+) %", mesure)
        verifier(m is not None, f"mesure {mesure!r}")
        processeur = float(m.group(1))
        print(f"processeur : {processeur} % selon le moteur, {part_noyau:.1f} % selon /proc/pressure "
              f"sur toute la duree du moteur")
        verifier(processeur >= 50 and part_noyau >= 50, f"processeur {processeur} %, noyau {part_noyau:.1f} %")
        verifier(etat == "ALERTE", f"ligne {etat} {mesure}")
        # Either the workers are named one by one (R1), or the wait is told as a whole.
        causes = [c["Regle"] for c in doc["Constats"]
                  if c["Regle"] == "R12-processeur-sature" or (c["Regle"].startswith("R1-") and c["Gravite"] >= 2)]
        verifier(causes, f"aucune cause dite : {regles(doc)}")
        return 0
    finally:
        banc.fermer()


GROUPES = {
    "portable_fr": lambda m: groupe_scenario(m, "portable", "fr"),
    "portable_en": lambda m: groupe_scenario(m, "portable", "en"),
    "fixe_en": lambda m: groupe_scenario(m, "fixe", "en"),
    "ligne_commande": groupe_ligne_commande,
    "composants_bureau": groupe_composants,
    "comptes_partages": groupe_comptes_partages,
    "charge_machine": groupe_charge_machine,
    "ne_pendant_la_mesure": groupe_ne_pendant_la_mesure,
    "navigateur_lourd": groupe_navigateur_lourd,
    "nom_hote": groupe_nom_hote,
    "liens_sortie": groupe_liens_sortie,
    "autostart_debian": groupe_autostart_debian,
    "gnome_portable": lambda m: groupe_gnome(m, True),
    "gnome_fixe": lambda m: groupe_gnome(m, False),
    "gnome_utilisateur": groupe_gnome_utilisateur,
    "navigateurs_emballes": groupe_navigateurs_emballes,
    "dossier_bureau": groupe_dossier_bureau,
    "attente_reelle": groupe_attente_reelle,
}
GROUPES.update({f"journal_{cas}": (lambda c: lambda m: groupe_journal(m, c))(cas) for cas in JOURNAUX})
GROUPES.update({f"paquets_{f}": (lambda x: lambda m: groupe_paquets(m, x))(f) for f in FAMILLES})
GROUPES.update({"programmes_systeme": groupe_programmes_systeme,
                "attente_sans_commande": groupe_attente_sans_commande})
GROUPES.update({"paquets_dpkg": groupe_paquets_dpkg, "disques_udisks": groupe_disques_udisks,
                "demarrage_systemd": groupe_demarrage_systemd, "application_douze": groupe_application_douze})
GROUPES.update({"disques": groupe_disques, "budget": groupe_budget, "echange": groupe_echange,
                "frequence": groupe_frequence, "journal_en_memoire": groupe_journal_en_memoire,
                "sans_journal": groupe_sans_journal})


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[2] not in GROUPES:
        print(__doc__ + "\ngroupes : " + ", ".join(GROUPES), file=sys.stderr)
        return 2
    global MOTEUR_LIVRE
    MOTEUR_LIVRE = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    try:
        return GROUPES[sys.argv[2]](os.path.abspath(sys.argv[1]))
    except Echec as e:
        print(f"ECHEC {sys.argv[2]} : {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
