#!/usr/bin/python3
"""The watcher Surveillance-Linux run for real, on the private session bus of
dbus-run-session, against a notification service of the test that records what
it receives, with a busy process named after a desktop component:

- one notification naming the component (its program in a system folder) in
  the chosen language, then none the second time within the hour;
- none for the user's own copy of it in a download folder, nor for another
  account's loop under the component's name, which the engine itself calls an
  ordinary program and another account's program;
- none on a quiet machine;
- no notification service, or no session bus: a quiet end with a non-zero
  status, nothing recorded.

Its processor time and peak memory are measured with /usr/bin/time and printed.

    dbus-run-session -- veilleur_reel.py PATH_OF_SURVEILLANCE-LINUX
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "..", "support"))
import comptes_essai  # noqa: E402

SORTIE_SANS_BUS = 3
SORTIE_SANS_NOTIFICATIONS = 4

echecs = []


def verifier(condition, message):
    if not condition:
        echecs.append(message)
        print("ÉCHEC :", message, flush=True)


class Bac:
    """A home and a data folder of their own, with the language chosen."""

    def __init__(self, racine, nom, langue):
        self.dossier = os.path.join(racine, nom)
        self.home = os.path.join(self.dossier, "home")
        self.donnees = os.path.join(self.dossier, "donnees")
        preferences = os.path.join(self.home, "AppData", "Local", "Sorvane")
        os.makedirs(preferences)
        with open(os.path.join(preferences, "langue.json"), "w", encoding="utf-8") as f:
            f.write('{"langue": "%s"}' % langue)

    def environnement(self, **autres):
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.donnees)
        env.update(autres)
        return env

    def etat(self):
        chemin = os.path.join(self.donnees, "Sorvane", "surveillance-etat.json")
        if not os.path.exists(chemin):
            return None
        with open(chemin, encoding="utf-8") as f:
            return json.load(f)

    def restes(self):
        dossier = os.path.join(self.donnees, "Sorvane")
        return [n for n in os.listdir(dossier) if ".tmp" in n] if os.path.isdir(dossier) else []


def lancer(veilleur, env, mesures=None):
    """Runs the watcher; its status, outputs, wall time and, when asked, what
    /usr/bin/time measured."""
    commande = [veilleur]
    if mesures:
        commande = ["/usr/bin/time", "-v", "-o", mesures] + commande
    debut = time.monotonic()
    fini = subprocess.run(commande, env=env, capture_output=True, timeout=60)
    duree = time.monotonic() - debut
    lu = {}
    if mesures:
        with open(mesures, encoding="utf-8") as f:
            for ligne in f:
                cle, _, valeur = ligne.strip().rpartition(": ")
                lu[cle] = valeur
    return fini.returncode, fini.stdout, fini.stderr, duree, lu


def rapporter(quoi, duree, lu):
    utilisateur = float(lu.get("User time (seconds)", "nan"))
    systeme = float(lu.get("System time (seconds)", "nan"))
    memoire = int(lu.get("Maximum resident set size (kbytes)", "0"))
    print(f"MESURE {quoi} : processeur {utilisateur + systeme:.2f} s (utilisateur {utilisateur:.2f}, "
          f"système {systeme:.2f}), mémoire maximale {memoire / 1024:.1f} Mio, durée {duree:.1f} s", flush=True)


def occuper(dossier, nom="gnome-shell", devant=()):
    """A busy loop whose process is named `nom`: a copy of the shell in
    `dossier`, run through `devant` (setpriv for another account). Its
    processor-time limit ends it even if this test is killed first."""
    programme = os.path.join(dossier, nom)
    if not os.path.exists(programme):
        shutil.copy("/bin/sh", programme)
        os.chmod(programme, 0o755)
    processus = subprocess.Popen(list(devant) + [programme, "-c", "ulimit -t 120; while :; do :; done"])
    time.sleep(0.5)
    with open(f"/proc/{processus.pid}/stat", encoding="utf-8") as f:
        verifier(f"({nom})" in f.read(), f"le processus occupé ne s'appelle pas {nom}")
    return processus


class DossierSysteme:
    """A folder of its own under /usr/lib, where only the administrator puts
    programs: a component's program lies in such a folder."""

    def __init__(self):
        self.chemin = tempfile.mkdtemp(prefix="sorvane-veilleur-", dir="/usr/lib")
        os.chmod(self.chemin, 0o755)

    def fermer(self):
        shutil.rmtree(self.chemin, ignore_errors=True)


def arreter(processus):
    processus.kill()
    processus.wait()


def recues(journal):
    """The notifications about the GNOME shell. The machine's own display
    servers (the other tests' Xvfb) are components too, and may be busy."""
    if not os.path.exists(journal):
        return []
    with open(journal, encoding="utf-8") as f:
        return [n for n in (json.loads(l) for l in f if l.strip())
                if "« GNOME shell »" in n["corps"] or "« Interface GNOME »" in n["corps"]]


def shells_du_systeme(siens=()):
    """Processes named gnome-shell run from a system folder other than this test's:
    another run of this very test on the machine, whose busy shell the watcher rightly
    reports, leaves a quiet case of this one unjudged."""
    trouves = []
    for nom in os.listdir("/proc"):
        if not nom.isdigit() or int(nom) in siens:
            continue
        try:
            # As bytes: another account may give its process any name, valid text or not.
            with open(f"/proc/{nom}/comm", "rb") as f:
                if f.read().strip() != b"gnome-shell":
                    continue
            if os.readlink(f"/proc/{nom}/exe").startswith(("/usr/", "/bin/", "/sbin/", "/lib")):
                trouves.append(int(nom))
        except OSError:
            continue
    return trouves


def sans_shell(etat):
    return etat is None or "gnome-shell" not in etat


def main():
    veilleur = sys.argv[1]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("à lancer sous dbus-run-session", file=sys.stderr)
        return 2
    if os.geteuid() != 0:
        print("il faut être root pour poser un programme dans un dossier du système", file=sys.stderr)
        return 77
    racine = tempfile.mkdtemp(prefix="veilleur-")
    systeme = DossierSysteme()
    compte = None
    journal = os.path.join(racine, "notifications.jsonl")
    pret = os.path.join(racine, "pret")
    service = subprocess.Popen(["/usr/bin/python3", os.path.join(ICI, "service_notifications.py"), journal, pret])
    occupe = None
    try:
        for _ in range(200):
            if os.path.exists(pret) or service.poll() is not None:
                break
            time.sleep(0.05)
        verifier(os.path.exists(pret), "le service de notifications n'a pas démarré")

        # The user's own copy in a download folder, and another account's loop
        # from a system folder, both named gnome-shell: neither is this
        # session's shell, so nothing is said.
        telechargements = os.path.join(racine, "Téléchargements")
        os.makedirs(telechargements)
        compte = comptes_essai.Compte("sorvv", os.path.basename(__file__))
        faux = [occuper(telechargements), occuper(systeme.chemin, devant=compte.devant)]
        try:
            temoin = Bac(racine, "faux", "fr")
            autres = shells_du_systeme([p.pid for p in faux])
            code, _, erreurs, _, _ = lancer(veilleur, temoin.environnement())
            autres += shells_du_systeme([p.pid for p in faux])
        finally:
            for p in faux:
                arreter(p)
        verifier(code == 0, f"copies : statut {code} ({erreurs!r})")
        if autres:
            print(f"d'autres gnome-shell du système tournaient ({autres}) : copies non jugées")
        else:
            verifier(recues(journal) == [], f"une notification pour une copie : {recues(journal)}")
            verifier(sans_shell(temoin.etat()), "un état écrit pour une copie")
        journal_avant = len(recues(journal))

        # A busy component, English chosen: one notification.
        occupe = occuper(systeme.chemin)
        anglais = Bac(racine, "anglais", "en")
        code, sortie, erreurs, duree, lu = lancer(veilleur, anglais.environnement(), os.path.join(racine, "m1"))
        rapporter("avec notification", duree, lu)
        n = recues(journal)
        verifier(code == 0, f"statut {code}, attendu 0 ({erreurs!r})")
        n = n[journal_avant:]
        verifier(len(n) == 1, f"{len(n)} notifications, attendu 1")
        if n:
            verifier(n[0]["application"] == "Sorvane", f"application {n[0]['application']!r}")
            verifier(n[0]["titre"] == "Sorvane: a system component is stuck in a loop", f"titre {n[0]['titre']!r}")
            verifier("« GNOME shell »" in n[0]["corps"], f"corps {n[0]['corps']!r}")
            verifier(n[0]["indications"].get("urgency") == 1, f"indications {n[0]['indications']!r}")
        etat = anglais.etat()
        verifier(etat is not None and "gnome-shell" in etat, f"état {etat!r}")
        verifier(not anglais.restes(), f"fichiers temporaires laissés : {anglais.restes()}")
        verifier(sortie == b"" and erreurs == b"", f"sorties {sortie!r} {erreurs!r}")

        # The same again within the hour: nothing new.
        code, _, _, _, _ = lancer(veilleur, anglais.environnement())
        verifier(code == 0, f"second passage : statut {code}")
        verifier(len(recues(journal)) == journal_avant + 1, "une seconde notification dans l'heure")

        # French chosen, fresh state: the French label.
        francais = Bac(racine, "francais", "fr")
        code, _, erreurs, _, _ = lancer(veilleur, francais.environnement())
        n = recues(journal)[journal_avant:]
        verifier(code == 0 and len(n) == 2, f"en français : statut {code}, {len(n)} notifications")
        if len(n) == 2:
            verifier(n[1]["titre"] == "Sorvane : un composant du système tourne en boucle", f"titre {n[1]['titre']!r}")
            verifier("« Interface GNOME »" in n[1]["corps"], f"corps {n[1]['corps']!r}")

        # A quiet machine: nothing, and no state written.
        arreter(occupe)
        occupe = None
        calme = Bac(racine, "calme", "fr")
        autres = shells_du_systeme()
        code, _, _, duree, lu = lancer(veilleur, calme.environnement(), os.path.join(racine, "m2"))
        autres += shells_du_systeme()
        rapporter("machine calme", duree, lu)
        verifier(code == 0, f"machine calme : statut {code}")
        if autres:
            print(f"d'autres gnome-shell du système tournaient ({autres}) : machine calme non jugée")
        else:
            verifier(len(recues(journal)) == journal_avant + 2, "une notification pour une machine calme")
            verifier(sans_shell(calme.etat()), "un état écrit pour une machine calme")

        # No notification service on the bus: a quiet non-zero end, nothing
        # recorded, so that the next run tries again.
        service.terminate()
        service.wait()
        occupe = occuper(systeme.chemin)
        sans_service = Bac(racine, "sans-service", "fr")
        code, sortie, erreurs, _, _ = lancer(veilleur, sans_service.environnement())
        verifier(code == SORTIE_SANS_NOTIFICATIONS, f"sans service : statut {code}")
        verifier(sortie == b"" and erreurs == b"", f"sans service : sorties {sortie!r} {erreurs!r}")
        verifier(sans_shell(sans_service.etat()), "sans service : un état écrit")

        # No session bus at all: it ends before measuring anything.
        sans_bus = Bac(racine, "sans-bus", "fr")
        execution = os.path.join(racine, "execution-vide")
        os.makedirs(execution, mode=0o700)
        env = sans_bus.environnement(DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(racine, "absent"),
                                     XDG_RUNTIME_DIR=execution)
        code, sortie, erreurs, duree, _ = lancer(veilleur, env)
        verifier(code == SORTIE_SANS_BUS, f"sans bus : statut {code}")
        verifier(sortie == b"" and erreurs == b"", f"sans bus : sorties {sortie!r} {erreurs!r}")
        verifier(duree < 2.5, f"sans bus : {duree:.1f} s, il a mesuré pour rien")
        env.pop("DBUS_SESSION_BUS_ADDRESS")
        code, _, _, _, _ = lancer(veilleur, env)
        verifier(code == SORTIE_SANS_BUS, f"sans adresse de bus : statut {code}")
    finally:
        if occupe:
            arreter(occupe)
        if service.poll() is None:
            service.terminate()
            service.wait()
        systeme.fermer()
        shutil.rmtree(racine, ignore_errors=True)
        if compte:
            verifier(comptes_essai.supprimer(compte.nom), f"le compte d'essai {compte.nom} est resté")

    if echecs:
        print(f"{len(echecs)} vérification(s) en échec")
        return 1
    print("le veilleur se comporte comme attendu")
    return 0


if __name__ == "__main__":
    sys.exit(main())
