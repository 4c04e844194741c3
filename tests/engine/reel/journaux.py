#!/usr/bin/env python3
"""Real journal files for the engine's tests.

Entries are written in the journal export format and turned into .journal files by
the real systemd-journal-remote; a `journalctl` put first on PATH then runs the real
journalctl with --directory on them, so patterns, letter case and boot lists are the
real program's.

    j = Journal()
    b = j.demarrage(debut=time.time() - 3 * 86400)
    b.bruit(300, duree=3600)
    b.extinction(cible="reboot", forme="252")
    j.ecrire(dossier)                     # dossier/system.journal
    journalctl_factice(outils, dossier)   # outils/journalctl

`indisponible()` says why the tools are missing (a test then skips with 77).
"""

import os
import random
import shutil
import struct
import subprocess
import tempfile
import time
import uuid

JOURNALCTL = next((c for c in ("/usr/bin/journalctl", "/bin/journalctl") if os.path.exists(c)), None)
JOURNAL_REMOTE = next((c for c in ("/usr/lib/systemd/systemd-journal-remote",
                                   "/lib/systemd/systemd-journal-remote") if os.path.exists(c)), None)

ID_MACHINE = "5f3d8a2c9b1e4f6a8d7c0b2e4a6f8c1d"
# MESSAGE_ID of PID 1's "Reached target"/"Finished" lines and of logind's shutdown line.
MESSAGE_UNITE_DEMARREE = "39f53479d3a045ac8e11786248231fbf"
MESSAGE_ARRET = "98268866d1d54a499c4e98921d93bc40"
MESSAGE_UNITE_LANCEE = "7d4958e842da4a758f6c1cdc7b36dcc5"

# systemd 249 and later name the unit before its description.
CIBLES_252 = {
    "reboot": ("reboot.target - System Reboot", "systemd-reboot.service - System Reboot", "System is rebooting."),
    "poweroff": ("poweroff.target - System Power Off", "systemd-poweroff.service - System Power Off",
                 "System is powering down."),
    "halt": ("halt.target - System Halt", "systemd-halt.service - System Halt", "System is halting."),
    "kexec": ("kexec.target - Reboot via kexec", "systemd-kexec.service - Reboot via kexec",
              "System is rebooting with kexec."),
}
CIBLES_ANCIENNES = {
    "reboot": ("Reboot", "Reboot", "System is rebooting."),
    "poweroff": ("Power-Off", "Power-Off", "System is powering down."),
    "halt": ("Halt", "Halt", "System is halting."),
    "kexec": ("Reboot via kexec", "Reboot via kexec", "System is rebooting with kexec."),
}


def indisponible():
    """None when the real tools are here, otherwise the reason (for a skip)."""
    if not JOURNALCTL:
        return "journalctl introuvable"
    if not JOURNAL_REMOTE:
        return "systemd-journal-remote introuvable (paquet Debian systemd-journal-remote)"
    return None


def champ_export(cle, valeur):
    """One field in export format: text as KEY=value, anything else with its length."""
    if isinstance(valeur, int):
        valeur = str(valeur)
    donnees = valeur.encode() if isinstance(valeur, str) else valeur
    if b"\n" in donnees or any(o < 32 and o != 9 for o in donnees):
        return cle.encode() + b"\n" + struct.pack("<Q", len(donnees)) + donnees + b"\n"
    return cle.encode() + b"=" + donnees + b"\n"


class Demarrage:
    """One boot: its own _BOOT_ID, monotonic time counted from its start."""

    def __init__(self, journal, debut, boot_id=None):
        self.journal = journal
        self.debut = debut
        self.boot_id = boot_id or uuid.uuid4().hex
        self.entrees = []
        self.fin = 0.0  # seconds after the start of the last entry written so far
        self.pids = {}

    def entree(self, t, message, **champs):
        """An entry `t` seconds after the start; the fields every journal entry has are added."""
        t = max(t, 0.000001)
        self.fin = max(self.fin, t)
        e = {"__REALTIME_TIMESTAMP": int((self.debut + t) * 1e6),
             "__MONOTONIC_TIMESTAMP": int(t * 1e6),
             "_BOOT_ID": self.boot_id, "_MACHINE_ID": self.journal.id_machine,
             "_HOSTNAME": self.journal.hote, "PRIORITY": 6}
        e.update(champs)
        e["MESSAGE"] = message
        self.entrees.append(e)
        return e

    def systemd(self, t, message, unite=None, **champs):
        """The service manager, PID 1."""
        if unite:
            champs.setdefault("UNIT", unite)
        base = dict(_PID=1, _UID=0, _GID=0, _COMM="systemd", _EXE="/usr/lib/systemd/systemd",
                    _CMDLINE="/sbin/init", SYSLOG_IDENTIFIER="systemd", SYSLOG_FACILITY=3,
                    _TRANSPORT="journal")
        return self.entree(t, message, **{**base, **champs})

    def programme(self, t, nom, message, pid=None, uid=0, transport="journal", **champs):
        """Any other process; it keeps one PID for the whole boot."""
        if pid is None:
            pid = self.pids.setdefault(nom, 300 + 37 * len(self.pids))
        base = dict(_PID=pid, _UID=uid, _GID=uid, _COMM=nom[:15], _EXE=f"/usr/bin/{nom}",
                    SYSLOG_IDENTIFIER=nom, SYSLOG_FACILITY=3, _TRANSPORT=transport)
        return self.entree(t, message, **{**base, **champs})

    def logind(self, t, message, **champs):
        return self.programme(t, "systemd-logind", message, SYSLOG_FACILITY=4,
                              _EXE="/usr/lib/systemd/systemd-logind",
                              _SYSTEMD_UNIT="systemd-logind.service", **champs)

    def noyau(self, t, message, priorite=6):
        return self.entree(t, message, _TRANSPORT="kernel", SYSLOG_IDENTIFIER="kernel",
                           SYSLOG_FACILITY=0, PRIORITY=priorite,
                           _SOURCE_MONOTONIC_TIMESTAMP=int(t * 1e6))

    def amorcage(self):
        """The first lines of a boot, kernel then PID 1."""
        self.noyau(0.0, "Linux version 6.1.0-28-amd64 (debian-kernel@lists.debian.org) "
                        "(gcc-12 (Debian 12.2.0-14) 12.2.0, GNU ld (GNU Binutils for Debian) 2.40) "
                        "#1 SMP PREEMPT_DYNAMIC Debian 6.1.119-1 (2024-11-22)", priorite=5)
        self.noyau(0.0001, "Command line: BOOT_IMAGE=/boot/vmlinuz-6.1.0-28-amd64 root=UUID=0b5e quiet")
        self.systemd(1.2, "systemd 252.33-1~deb12u1 running in system mode (+PAM +AUDIT +SELINUX ...)")
        self.systemd(1.3, "Detected architecture x86-64.")
        self.systemd(4.1, "Reached target graphical.target - Graphical Interface.", "graphical.target",
                     MESSAGE_ID=MESSAGE_UNITE_DEMARREE, JOB_TYPE="start", JOB_RESULT="done")
        self.systemd(4.2, "Startup finished in 2.1s (kernel) + 2.0s (userspace) = 4.1s.")

    def bruit(self, nombre, duree, graine=None):
        """`nombre` ordinary lines spread over `duree` seconds, as a desktop writes them."""
        hasard = random.Random(graine if graine is not None else self.boot_id)
        modeles = [
            ("NetworkManager", 0, "<info>  [{n}.{m}] device (wlp2s0): state change: activated -> activated"),
            ("gnome-shell", 1000, "JS ERROR: TypeError: this._items[i] is undefined (line {n})"),
            ("kernel", None, "usb 1-{m}: new high-speed USB device number {n} using xhci_hcd"),
            ("systemd", 1, "Started session-{n}.scope - Session {n} of User user."),
            ("wpa_supplicant", 0, "wlp2s0: CTRL-EVENT-SIGNAL-CHANGE above=1 signal=-{m} noise=9999"),
            ("pipewire", 1000, "spa.alsa: hw:0: snd_pcm_avail after recover: Broken pipe ({n})"),
            ("cron", 0, "(root) CMD (command -v debian-sa1 > /dev/null && debian-sa1 1 1)"),
            ("org.gnome.Shell.desktop", 1000, "libinput error: event{m} - SYNA: kernel bug: Touch jump"),
        ]
        for i in range(nombre):
            t = self.fin + (duree / max(nombre, 1)) * hasard.uniform(0.5, 1.5) if i else self.fin + 1
            nom, uid, texte = modeles[hasard.randrange(len(modeles))]
            message = texte.format(n=i, m=hasard.randrange(1, 99))
            if nom == "kernel":
                self.noyau(t, message)
            elif nom == "systemd":
                self.systemd(t, message)
            else:
                self.programme(t, nom, message, uid=uid)

    def fin_de_session(self, t, uid=1000, session=2):
        """A logout: the user's own service manager (systemd, not PID 1) reaches its
        shutdown.target too, in the very words PID 1 uses at a power-off."""
        gestionnaire = dict(_PID=1400 + session, _UID=uid, _GID=uid, _COMM="systemd",
                            _EXE="/usr/lib/systemd/systemd", _CMDLINE="/lib/systemd/systemd --user",
                            SYSLOG_IDENTIFIER="systemd", SYSLOG_FACILITY=3, _TRANSPORT="journal",
                            _SYSTEMD_UNIT=f"user@{uid}.service")
        self.logind(t, f"Session {session} logged out. Waiting for processes to exit.")
        self.entree(t + 0.5, "Stopped target default.target - Main User Target.", **gestionnaire)
        self.entree(t + 0.6, "Reached target shutdown.target - Shutdown.", UNIT="shutdown.target",
                    **gestionnaire)
        self.entree(t + 0.7, "Finished systemd-exit.service - Exit the Session.", **gestionnaire)
        self.entree(t + 0.8, "Reached target exit.target - Exit the Session.", **gestionnaire)
        self.logind(t + 1, f"Removed session {session}.")

    def extinction(self, cible="reboot", forme="252", logind=True, t=None):
        """A clean end of boot, in the order and wording systemd writes it."""
        libelle_cible, libelle_service, message_logind = (CIBLES_252 if forme == "252"
                                                          else CIBLES_ANCIENNES)[cible]
        t = self.fin + 5 if t is None else t
        if logind:
            self.logind(t, message_logind, PRIORITY=5, MESSAGE_ID=MESSAGE_ARRET,
                        SHUTDOWN={"poweroff": "power-off"}.get(cible, cible))
        fini = dict(MESSAGE_ID=MESSAGE_UNITE_DEMARREE, JOB_TYPE="start", JOB_RESULT="done")
        if forme == "252":
            self.systemd(t + 0.1, "Stopping gdm.service - GNOME Display Manager...", "gdm.service")
            self.systemd(t + 0.9, "Reached target shutdown.target - System Shutdown.", "shutdown.target", **fini)
            self.systemd(t + 0.95, "Reached target final.target - Late Shutdown Phase.", "final.target", **fini)
            unite = libelle_service.split(" ")[0]
            self.systemd(t + 1.0, f"Starting {libelle_service}...", unite, MESSAGE_ID=MESSAGE_UNITE_LANCEE,
                         JOB_TYPE="start")
            self.systemd(t + 1.01, f"Finished {libelle_service}.", unite, **fini)
            self.systemd(t + 1.02, f"Reached target {libelle_cible}.", libelle_cible.split(" ")[0], **fini)
        else:
            self.systemd(t + 0.1, "Stopping GNOME Display Manager...")
            self.systemd(t + 0.9, "Reached target Shutdown.", "shutdown.target", **fini)
            self.systemd(t + 0.95, "Reached target Final Step.", "final.target", **fini)
            self.systemd(t + 1.0, f"Starting {libelle_service}...", f"systemd-{cible}.service",
                         MESSAGE_ID=MESSAGE_UNITE_LANCEE, JOB_TYPE="start")
            self.systemd(t + 1.01, f"Started {libelle_service}.", f"systemd-{cible}.service", **fini)
            self.systemd(t + 1.02, f"Reached target {libelle_cible}.", f"{cible}.target", **fini)
        self.systemd(t + 1.03, "Shutting down.")
        self.entree(t + 1.04, "Syncing filesystems and block devices.", _PID=1, _UID=0, _GID=0,
                    _COMM="systemd-shutdow", SYSLOG_IDENTIFIER="systemd-shutdown", _TRANSPORT="kernel",
                    SYSLOG_FACILITY=3)
        self.programme(t + 1.05, "systemd-journald", "Journal stopped", pid=250)

    def bridage(self, t, cpus=(0, 1, 2, 3), niveau="Core", forme="recente", total=12, retour=True):
        """One throttling episode: every listed processor writes it within microseconds."""
        for i, cpu in enumerate(cpus):
            if forme == "recente":
                self.noyau(t + i * 1e-6, f"CPU{cpu}: {niveau} temperature is above threshold, "
                                         f"cpu clock is throttled (total events = {total})", priorite=4)
            else:
                self.noyau(t + i * 1e-6, f"mce: CPU{cpu}: {niveau} temperature above threshold, "
                                         f"cpu clock throttled (total events = {total})", priorite=2)
        if retour:
            for i, cpu in enumerate(cpus):
                prefixe = "" if forme == "recente" else "mce: "
                suite = f" (total events = {total})" if forme == "recente" else ""
                self.noyau(t + 0.02 + i * 1e-6, f"{prefixe}CPU{cpu}: {niveau} temperature/speed normal{suite}")


class Journal:
    """The entries of one machine, several boots."""

    def __init__(self, hote="portable", id_machine=ID_MACHINE):
        self.hote = hote
        self.id_machine = id_machine
        self.demarrages = []

    def demarrage(self, debut, boot_id=None, amorcage=True):
        b = Demarrage(self, debut, boot_id)
        self.demarrages.append(b)
        if amorcage:
            b.amorcage()
        return b

    def export(self, demarrages=None):
        entrees = sorted((e for b in (demarrages or self.demarrages) for e in b.entrees),
                         key=lambda e: e["__REALTIME_TIMESTAMP"])
        morceaux = []
        for e in entrees:
            morceaux.append(b"".join(champ_export(k, v) for k, v in e.items()) + b"\n")
        return b"".join(morceaux)

    def ecrire(self, dossier, nom="system.journal", par_fichier=None):
        """Writes the entries with the real systemd-journal-remote into dossier/nom; with
        `par_fichier`, that many boots a file, older ones in archived-like files, as a
        rotated journal is."""
        if not par_fichier:
            return [ecrire_export(self.export(), dossier, nom)]
        lots = [self.demarrages[i:i + par_fichier] for i in range(0, len(self.demarrages), par_fichier)]
        base = nom.removesuffix(".journal")
        return [ecrire_export(self.export(lot), dossier,
                              nom if i == len(lots) - 1 else f"{base}@{i + 1:04d}.journal")
                for i, lot in enumerate(lots)]


def ecrire_export(texte, dossier, nom="system.journal"):
    os.makedirs(dossier, exist_ok=True)
    chemin = os.path.join(dossier, nom)
    if os.path.exists(chemin):
        os.remove(chemin)  # systemd-journal-remote would append to it
    r = subprocess.run([JOURNAL_REMOTE, "--split-mode=none", "-o", chemin, "-"],
                       input=texte, capture_output=True, timeout=300)
    if r.returncode != 0:
        raise RuntimeError(f"systemd-journal-remote : statut {r.returncode} : {r.stderr.decode()}")
    return chemin


def _cite(texte):
    return "'" + texte.replace("'", "'\\''") + "'"


def journalctl_factice(outils, dossier_journal, lecteur=None):
    """A `journalctl` for PATH that queries the fixture with the real program.

    With `lecteur` (a uid), and when the tests run as root, the real journalctl runs as
    that user, outside the journal's reader groups: what a desktop user gets."""
    chemin = os.path.join(outils, "journalctl")
    os.makedirs(outils, exist_ok=True)
    devant = ""
    if lecteur is not None and os.geteuid() == 0:
        devant = f"{shutil.which('setpriv') or '/usr/bin/setpriv'} --reuid={lecteur} --regid={lecteur} --clear-groups "
    with open(chemin, "w") as f:
        f.write(f"#!/bin/sh\nexec {devant}{JOURNALCTL} --directory={_cite(dossier_journal)} \"$@\"\n")
    os.chmod(chemin, 0o755)
    return chemin


def journal_illisible(dossier, systeme, utilisateur=None, lecteur=65534):
    """A journal folder as a user outside 'adm' and 'systemd-journal' sees it: the system
    file closed to them, their own user-<uid>.journal open. Pair with
    journalctl_factice(..., lecteur=lecteur)."""
    fichiers = systeme.ecrire(dossier)
    for f in fichiers:
        # root reads anything: closed to others (the setpriv side); as a plain user,
        # closed to its owner too.
        os.chmod(f, 0o640 if os.geteuid() == 0 else 0)
    if utilisateur is not None:
        for f in utilisateur.ecrire(dossier, f"user-{lecteur}.journal"):
            if os.geteuid() == 0:
                os.chown(f, lecteur, -1)
    # mkdtemp folders are 0700: let the reader reach the folder, as /var/log/journal is.
    racine_temp = os.path.realpath(tempfile.gettempdir())
    d = os.path.realpath(dossier)
    while d.startswith(racine_temp + os.sep):
        os.chmod(d, os.stat(d).st_mode | 0o005)
        d = os.path.dirname(d)
    return fichiers


def mois_redemarre(maintenant=None, jours=30, par_jour=2, lignes=3000, graine=1):
    """A month of a desktop restarted twice a day: clean restarts and power-offs, one
    crash, throttling from four processors now and then."""
    hasard = random.Random(graine)
    maintenant = time.time() if maintenant is None else maintenant
    j = Journal()
    nombre = jours * par_jour
    pas = jours * 86400 / nombre
    for i in range(nombre):
        debut = maintenant - jours * 86400 + i * pas + 60
        duree = pas - 600 if i < nombre - 1 else (maintenant - debut - 5)
        b = j.demarrage(debut)
        b.bruit(lignes, duree * 0.9, graine=hasard.randrange(1 << 30))
        if i % 9 == 4:
            b.bridage(duree * 0.5, total=i)
        if i == nombre - 1:
            continue
        b.fin_de_session(duree - 40)
        if i % 17 == 8:
            continue  # crash: the boot just stops
        b.extinction(cible="poweroff" if i % 2 else "reboot", t=duree - 10)
    return j


def _auto_controle():
    raison = indisponible()
    if raison:
        print("indisponible :", raison)
        return 77
    import json

    def jc(outils, *arguments):
        env = dict(os.environ, PATH=outils + ":/usr/bin:/bin", LC_ALL="C")
        return subprocess.run(["journalctl", "-q", "--no-pager"] + list(arguments), env=env,
                              capture_output=True, timeout=60)

    with tempfile.TemporaryDirectory() as d:
        maintenant = time.time()
        j = Journal()
        b1 = j.demarrage(maintenant - 20 * 86400)
        b1.bruit(20, 600)
        b1.fin_de_session(700)
        b1.extinction("reboot", "252")
        b2 = j.demarrage(maintenant - 10 * 86400)
        b2.programme(30, "update-notifier", "A reboot is required to finish the update", uid=1000)
        b2.bridage(60)
        # b2 crashes: nothing after its last line
        b3 = j.demarrage(maintenant - 3600)
        b3.programme(5, "grub", "Reboot requested", pid=4000, SYSLOG_IDENTIFIER="x\ny")
        j.ecrire(os.path.join(d, "journal"))
        outils = os.path.join(d, "outils")
        journalctl_factice(outils, os.path.join(d, "journal"))

        boots = json.loads(jc(outils, "--list-boots", "-o", "json").stdout)
        assert [x["boot_id"] for x in boots] == [b.boot_id for b in j.demarrages], boots
        r = jc(outils, "--since=-30days", "-o", "json", "--output-fields=MESSAGE", "_PID=1", "+",
               "SYSLOG_IDENTIFIER=systemd-logind", "-g", "reboot", "--case-sensitive=false")
        vus = [(e["_BOOT_ID"], e["MESSAGE"]) for e in map(json.loads, r.stdout.splitlines())]
        assert vus == [(b1.boot_id, m) for m in ("System is rebooting.",
                                                 "Starting systemd-reboot.service - System Reboot...",
                                                 "Finished systemd-reboot.service - System Reboot.",
                                                 "Reached target reboot.target - System Reboot.")], vus
        # A logout reaches the user manager's shutdown.target: only PID 1's counts.
        r = jc(outils, "-o", "cat", "SYSLOG_IDENTIFIER=systemd", "-g", "shutdown\\.target")
        assert r.stdout.decode().splitlines() == ["Reached target shutdown.target - Shutdown.",
                                                  "Reached target shutdown.target - System Shutdown."], r
        assert jc(outils, "-o", "cat", "_PID=1", "-g", "shutdown\\.target").stdout == \
            b"Reached target shutdown.target - System Shutdown.\n"
        # Smart case: a capital in the pattern makes it case-sensitive.
        assert jc(outils, "-o", "cat", "_PID=1", "-g", "Reached target Reboot").returncode == 1
        r = jc(outils, "-o", "cat", "_TRANSPORT=kernel", "--since=-14days", "-g", "temperature")
        assert len(r.stdout.splitlines()) == 8, r.stdout

        lecteur = 65534
        moi = Journal()
        moi.demarrage(maintenant - 3600, boot_id=b3.boot_id, amorcage=False).programme(
            9, "gnome-shell", "message de la session", uid=lecteur)
        journal_illisible(os.path.join(d, "ferme"), j, moi, lecteur)
        journalctl_factice(outils, os.path.join(d, "ferme"), lecteur=lecteur)
        r = jc(outils, "-n", "1", "-o", "cat", "_PID=1")
        assert (r.returncode, r.stdout) == (0, b""), r
        assert jc(outils, "-n", "1", "-o", "cat").stdout == b"message de la session\n"
    print("journaux : ok")
    return 0


if __name__ == "__main__":
    raise SystemExit(_auto_controle())
