#!/usr/bin/env python3
"""The Windows application under Wine, as its user meets it.

    essais_wine.py ESSAI DOSSIER [CAPTURES]

DOSSIER is what scripts/windows.sh prepared (Sorvane/, the delivered folder,
and substitut/, the stand-in for powershell.exe); when it could not prepare
it, it left absent.txt saying why, and every test is skipped with that reason.
CAPTURES, when given, receives the screenshots.
"""

import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import session  # noqa: E402

PASSE = 77


def couleur_du_theme(nom: str) -> str:
    texte = (session.RACINE / "app" / "interface" / "theme.h").read_text(encoding="utf-8")
    return re.search(rf'\b{nom} = "(#[0-9A-Fa-f]{{6}})"', texte).group(1)


ACTION = couleur_du_theme("ACCENT_BOUTON")  # the fix buttons' colour
GUIDE = couleur_du_theme("ACCENT")  # the outline of the buttons that guide rather than act
DEMARRAGES = 10
# The middle of the findings area, where the wheel scrolls the cards.
ZONE_CARTES = (360, 500)
RUN = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
APPROUVES = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"


class Passe(Exception):
    """A test that cannot run here, and why."""


def pwsh() -> str:
    """PowerShell 7, where the installer puts it for this account."""
    trouve = shutil.which("pwsh") or str(pathlib.Path.home() / ".dotnet" / "tools" / "pwsh")
    if not os.access(trouve, os.X_OK):
        raise Passe("pwsh (PowerShell 7) absent : scripts/installer.sh l'installe quand dotnet est présent")
    return trouve


class Essai:
    def __init__(self, dossier: pathlib.Path, captures):
        self.dossier = dossier
        self.captures = captures

    def ordinateur(self, nom: str) -> session.Ordinateur:
        return session.Ordinateur(self.dossier / "Sorvane", self.dossier / "substitut", nom)

    def capturer(self, o: session.Ordinateur, nom: str):
        if self.captures is not None:
            o.capture(self.captures / f"{nom}.png")

    @staticmethod
    def garder_constats(o: session.Ordinateur, *regles: str):
        """The report the stand-in hands over, cut down to these findings."""
        rapport = o.prefixe / "drive_c" / "windows" / "system32" / "rapport.json"
        document = json.loads(rapport.read_text(encoding="utf-8"))
        document["Constats"] = [c for c in document["Constats"] if c["Regle"] in regles]
        assert len(document["Constats"]) == len(regles), regles
        rapport.write_text(json.dumps(document, ensure_ascii=False, indent=2), encoding="utf-8")

    def disque_plein(self, o: session.Ordinateur):
        """The fixture's disk, nearly full: its disk finding becomes the full
        disk's, worded and treated as the engine's catalogue has it."""
        catalogue = json.loads((self.dossier / "Sorvane" / "Sorvane.catalogue.json").read_text(encoding="utf-8-sig"))
        textes, traitement = catalogue["textes"], catalogue["traitements"]["R6-disque-plein"]
        rapport = o.prefixe / "drive_c" / "windows" / "system32" / "rapport.json"
        document = json.loads(rapport.read_text(encoding="utf-8"))
        document["Constats"] = [{
            "Gravite": 3, "Regle": "R6-disque-plein", "Titre": textes["R6.plein.titre"]["fr"],
            "Explication": textes["R6.plein.explication"]["fr"].replace("{0}", "3.1").replace("{1}", "4.0"),
            "Action": textes["R6.plein.action"]["fr"], "Ou": traitement["Ou"]["fr"],
            "Reparation": traitement["Reparation"], "Cible": traitement["Cible"],
            "Confirmation": traitement["Confirmation"], "Technique": "C: : 3.1 Go libres sur 80.0 Go (4.0%)"}]
        rapport.write_text(json.dumps(document, ensure_ascii=False, indent=2), encoding="utf-8")

    def rapport_du_moteur_windows(self, o: session.Ordinateur) -> dict:
        """The report the stand-in hands over becomes one the Windows engine
        script wrote itself, run by PowerShell 7 on the worn simulated machine
        of its own tests: its applications, its start-up line, its findings.
        Discord's program is this computer's own, so that its icon can be drawn."""
        essais = session.RACINE / "tests" / "app" / "windows"
        with tempfile.TemporaryDirectory(prefix="sorvane-wine-") as sortie:
            fait = subprocess.run([pwsh(), "-NoProfile", "-File", str(essais / "lancer_simule.ps1"),
                                   str(self.dossier / "Sorvane" / "Sorvane.ps1"), str(essais / "situations" / "usee.json"),
                                   "-SansPause", "-DossierSortie", sortie, "-Langue", "fr"],
                                  capture_output=True, text=True, timeout=300)
            assert fait.returncode == 0, fait.stderr
            document = json.loads(next(pathlib.Path(sortie).glob("Diagnostic-*.json")).read_text(encoding="utf-8"))
        for a in document["Applications"]:
            if a["Processus"] == "Discord":
                a["Icone"] = session.APPLICATION
        document["Constats"] = [c for c in document["Constats"] if c["Regle"] in ("R14-application-gourmande", "R13-demarrage-lent")]
        rapport = o.prefixe / "drive_c" / "windows" / "system32" / "rapport.json"
        rapport.write_text(json.dumps(document, ensure_ascii=False, indent=2), encoding="utf-8")
        return document

    @staticmethod
    def analyser(o: session.Ordinateur):
        """Starts the application and runs one analysis from its button."""
        o.lancer()
        fenetre = o.attendre_fenetre("Sorvane")
        # Wine without a window manager places it where it likes, partly off
        # the screen: the top left corner shows it whole.
        session.subprocess.run(["xdotool", "windowmove", fenetre, "0", "0"],
                               env={**session.os.environ, "DISPLAY": o.ecran})
        time.sleep(1.5)
        o.touches("space")
        rapports = o.profil() / "AppData" / "Local" / "Sorvane" / "Rapports"
        fin = time.monotonic() + 60
        while not (rapports / "dernier.json").exists():
            assert time.monotonic() < fin, f"pas de résultat après 60 s :\n{o.sortie()}"
            assert o.application.poll() is None, f"l'application s'est arrêtée :\n{o.sortie()}"
            time.sleep(0.3)
        time.sleep(2)
        return rapports

    @staticmethod
    def ouvrir(o: session.Ordinateur, couleur: str, fenetre: str, contour: bool = False):
        """Presses the button of that colour until `fenetre` opens. A button
        that the findings area cuts at its edge only scrolls into view at the
        first press, and is pressed for good at the next."""
        for essai in range(3):
            o.cliquer_couleur(couleur, defiler=ZONE_CARTES, contour=contour)
            try:
                return o.attendre_fenetre(fenetre, delai=5)
            except AssertionError:
                if essai == 2:
                    raise
        return None

    @staticmethod
    def fenetres_visibles(o: session.Ordinateur) -> set:
        noms = set()
        for fenetre in o.fenetres("."):
            fait = session.subprocess.run(["xdotool", "getwindowname", fenetre], capture_output=True, text=True,
                                          env={**session.os.environ, "DISPLAY": o.ecran})
            noms.add(fait.stdout.strip())
        return noms

    # -- the tests ---------------------------------------------------------

    def demarrages(self):
        """Starts in a row, each reaching a drawn window that stays up: a sign
        whose glyph the fonts cannot give used to make the window millions of
        pixels wide, or end the program, in more than half the starts."""
        with self.ordinateur("demarrages") as o:
            for essai in range(DEMARRAGES):
                o.lancer()
                o.attendre_fenetre("Sorvane")
                time.sleep(2)
                assert o.application.poll() is None, f"démarrage {essai + 1} : arrêt\n{o.sortie()}"
                assert "setMinimumSize" not in o.sortie() and "CreateDIBSection" not in o.sortie(), o.sortie()
                if essai == 0:
                    self.capturer(o, "accueil")
                o.arreter_application()

    def analyse(self):
        """One analysis through the stand-in engine: the reports land in
        AppData\\Local\\Sorvane, the result and its cards are drawn, and the
        monitoring card is not fooled by Wine's schtasks."""
        with self.ordinateur("analyse") as o:
            rapports = self.analyser(o)
            appels = [a for a in o.appels_powershell() if "-File" in a]
            assert len(appels) == 1, appels
            arguments = appels[0]
            sortie = arguments[arguments.index("-DossierSortie") + 1].replace("/", "\\").lower()
            attendu = ("C:\\users\\" + o.profil().name + "\\AppData\\Local\\Sorvane\\Rapports").lower()
            assert sortie == attendu, (sortie, attendu)
            assert arguments[arguments.index("-Langue") + 1] == "fr", arguments
            assert list(rapports.glob("Diagnostic-*.json")), list(rapports.iterdir())
            assert not (o.profil() / ".local").exists(), "un dossier de forme Linux sous le profil Windows"
            self.capturer(o, "resultat")
            # Wine's schtasks knows no task: monitoring reads as off, and the
            # look at it is logged as the scheduler's failure.
            journal = o.profil() / "AppData" / "Local" / "Sorvane" / "surveillance-diagnostic.log"
            assert journal.exists(), "la requête de surveillance n'a rien journalisé"
            assert "cmd=schtasks /Query /TN Sorvane - Surveillance continue" in journal.read_text(encoding="utf-8")
            o.defiler(ZONE_CARTES, 3)
            self.capturer(o, "cartes")

    def limite(self):
        """The processor-limit window with no powercfg to run: the failure is
        told in French with Qt's text as the technical line, in French too (Qt's
        own translations travel with the program), and nothing is recorded."""
        with self.ordinateur("limite") as o:
            self.garder_constats(o, "R4-bridage-thermique")
            self.analyser(o)
            self.ouvrir(o, ACTION, "Réduire la charge du processeur")
            time.sleep(0.5)
            self.capturer(o, "limite")
            o.touches("Return")
            o.attendre_fenetre("Vitesse inchangée")
            time.sleep(0.5)
            self.capturer(o, "limite-echec")
            texte = o.texte_boite("Vitesse inchangée")
            assert "Le démarrage du processus a échoué" in texte, texte
            assert "Process failed to start" not in texte, texte
            enregistrements = [p for p in (o.prefixe / "drive_c").rglob("limite_cpu.json")]
            assert not enregistrements, enregistrements

    def demarrage_rapide(self):
        """Fast start with no powercfg: no box of the system's own, and the
        card's failure names the missing program."""
        with self.ordinateur("demarrage-rapide") as o:
            self.garder_constats(o, "R5-plantages")
            self.analyser(o)
            self.ouvrir(o, ACTION, "Confirmer la désactivation")
            o.touches("Return")
            o.attendre_fenetre("Erreur")
            time.sleep(1)
            self.capturer(o, "demarrage-rapide")
            autres = self.fenetres_visibles(o) - {"Sorvane", "Erreur", ""}
            assert not autres, f"fenêtres en trop : {autres}"

    def demarrage(self):
        """The autostart window over real registry values: switching an entry
        off writes the system's own disabled mark, the command is kept."""
        with self.ordinateur("demarrage") as o:
            commande = r'"C:\Program Files\Lecteur\lecteur.exe" /discret'
            o.reg("add", RUN, "/v", "Lecteur", "/t", "REG_SZ", "/d", commande, "/f")
            o.reg("add", RUN, "/v", "Synchro", "/t", "REG_SZ", "/d", r"C:\Synchro\synchro.exe", "/f")
            o.reg("add", APPROUVES, "/v", "Synchro", "/t", "REG_BINARY", "/d", "030000000000000000000000", "/f")
            self.garder_constats(o, "R8-demarrage-charge")
            self.analyser(o)
            self.ouvrir(o, GUIDE, "Programmes au démarrage", contour=True)
            time.sleep(1)
            self.capturer(o, "demarrage")
            # The window opens on its closing button; the round goes on to the
            # first entry's box.
            o.touches("Tab", "space")
            time.sleep(1)
            self.capturer(o, "demarrage-desactive")
            approuves = o.reg("query", APPROUVES)
            run = o.reg("query", RUN)
            assert "Lecteur" in run and "lecteur.exe" in run, run
            ligne = next((l for l in approuves.splitlines() if l.strip().startswith("Lecteur")), "")
            assert ligne.split()[-1].upper().startswith("03"), approuves

    def export(self):
        """The PDF report through the footer's button, the client dialog and
        the system's own Save dialog, under the name it proposes."""
        with self.ordinateur("export") as o:
            self.garder_constats(o, "R4-bridage-thermique", "R8-demarrage-charge")
            self.analyser(o)
            # The keys are on the verdict after a result; backwards from there
            # come the language switch, the professional settings, then the
            # export button.
            o.touches("shift+Tab", "shift+Tab", "shift+Tab")
            o.touches("space")
            o.attendre_fenetre("Informations client")
            time.sleep(0.5)
            self.capturer(o, "export-client")
            o.touches("Return")
            o.attendre_fenetre("Exporter le rapport")
            time.sleep(1)
            self.capturer(o, "export-enregistrer")
            o.touches("Return")
            fin = time.monotonic() + 30
            while True:
                ecrits = [p for p in (o.prefixe / "drive_c").rglob("*.pdf") if p.stat().st_size > 1000]
                if ecrits:
                    break
                assert time.monotonic() < fin, f"pas de PDF :\n{o.sortie()}"
                time.sleep(0.3)
            time.sleep(1)
            assert len(ecrits) == 1 and ecrits[0].name == "rapport-sorvane.pdf", ecrits
            assert ecrits[0].read_bytes().startswith(b"%PDF-"), ecrits
            self.capturer(o, "export-fait")

    def place(self):
        """The free-space window over the Windows temporary folder and the
        user's own large files, its two workers running under Wine."""
        with self.ordinateur("place") as o:
            self.disque_plein(o)
            temporaire = o.profil() / "AppData" / "Local" / "Temp"
            temporaire.mkdir(parents=True, exist_ok=True)
            (temporaire / "installation.tmp").write_bytes(b"\0" * (3 << 20))
            with open(o.profil() / "Documents" / "film-vacances.mkv", "wb") as film:
                film.truncate(700 << 20)
            o._donner(o.profil())
            self.analyser(o)
            self.ouvrir(o, ACTION, "Faire de la place")
            time.sleep(6)
            assert o.application.poll() is None, o.sortie()
            self.capturer(o, "place")

    def applications(self):
        """A document of the Windows engine itself: its application cards
        with the program's own icon, its start-up line in the startup tile,
        and nothing the application cannot read."""
        with self.ordinateur("applications") as o:
            document = self.rapport_du_moteur_windows(o)
            rapports = self.analyser(o)
            dernier = json.loads((rapports / "dernier.json").read_text(encoding="utf-8-sig"))
            assert [c["Regle"] for c in dernier["Constats"]] == [c["Regle"] for c in document["Constats"]], dernier["Constats"]
            assert [a["Nom"] for a in dernier["Applications"]] == [a["Nom"] for a in document["Applications"]]
            assert any(c["Cle"] == "duree_demarrage" for c in dernier["Controles"]), dernier["Controles"]
            assert o.application.poll() is None, o.sortie()
            self.capturer(o, "applications")
            # Past the start-up card, the applications' cards.
            o.defiler(ZONE_CARTES, 8)
            self.capturer(o, "applications-cartes")

    @staticmethod
    def boutons_guides(o: session.Ordinateur) -> list:
        """The outlined buttons that guide, on screen, the one with the keyboard
        focus (outlined in the text's colour) included: those a card sets at
        its right, away from the frames as wide as the window."""
        boutons = []
        for couleur in (GUIDE, couleur_du_theme("TEXTE")):
            bords = o.zones_de_couleur(couleur, 100, 1)
            boutons += [(g, h, d, b2) for (g, h, d, _), (g2, _h, _d, b2) in zip(bords, bords[1:])
                        if abs(g - g2) < 6 and 16 <= b2 - h <= 70 and g > 300]
        return boutons

    @staticmethod
    def lancer_attente(o: session.Ordinateur, nom: str):
        """Starts C:\\Outils\\attente.exe under Wine; its Wine process and its
        Windows process number, once it has written it."""
        fichier = o.chemin("C:\\Outils\\" + nom + ".pid")
        processus = o.wine("C:\\Outils\\attente.exe", "C:\\Outils\\" + nom + ".pid", attendre=False)
        fin = time.monotonic() + 60
        while not fichier.exists():
            assert processus.poll() is None, f"attente.exe s'est arrêté (code {processus.returncode})"
            assert time.monotonic() < fin, "attente.exe n'a pas écrit son numéro"
            time.sleep(0.2)
        return processus, int(fichier.read_text(encoding="ascii").strip())

    def constat_processus(self, nom: str, pid) -> dict:
        """A finding of a program that keeps the processor busy, as the
        catalogue words it, naming the program and its number."""
        catalogue = json.loads((self.dossier / "Sorvane" / "Sorvane.catalogue.json").read_text(encoding="utf-8-sig"))
        textes, traitement = catalogue["textes"], catalogue["traitements"]["R1-gros-consommateur"]
        return {"Gravite": 2, "Regle": "R1-gros-consommateur", "Titre": textes["R1.inconnu.titre"]["fr"],
                "Explication": textes["R1.inconnu.explication"]["fr"].replace("{0}", nom).replace("{1}", "55.0"),
                "Action": textes["R1.inconnu.action"]["fr"], "Ou": traitement["Ou"]["fr"],
                "Reparation": traitement["Reparation"], "Cible": traitement["Cible"],
                "Confirmation": traitement["Confirmation"],
                "Technique": f"{nom} (PID {pid}) : 55.0% d'un coeur, 13.8% machine"}

    def fermeture_par_nom(self):
        """A finding that names a program without a number that can be read:
        with two of them running, neither is closed and the user is told why;
        with one left, that one is closed."""
        with self.ordinateur("fermeture-nom") as o:
            un, _ = self.lancer_attente(o, "un")
            deux, _ = self.lancer_attente(o, "deux")
            rapport = o.prefixe / "drive_c" / "windows" / "system32" / "rapport.json"
            document = json.loads(rapport.read_text(encoding="utf-8"))
            document["Constats"] = [self.constat_processus("attente", "inconnu")]
            rapport.write_text(json.dumps(document, ensure_ascii=False, indent=2), encoding="utf-8")
            self.analyser(o)
            self.ouvrir(o, GUIDE, "Confirmer", contour=True)
            o.touches("Return")
            o.attendre_fenetre("Erreur")
            texte = o.texte_boite("plusieurs programmes portent ce nom")
            assert "plusieurs programmes portent ce nom" in texte, texte
            self.capturer(o, "fermeture-nom-plusieurs")
            time.sleep(1)
            assert un.poll() is None and deux.poll() is None, "un programme de ce nom a été fermé"
            o.touches("Return")
            o.attendre_disparition("Erreur")
            # One left: the card closes it, and only it.
            deux.kill()
            deux.wait()
            time.sleep(1)
            self.ouvrir(o, GUIDE, "Confirmer", contour=True)
            o.touches("Return")
            fin = time.monotonic() + 20
            while un.poll() is None:
                assert time.monotonic() < fin, f"le seul programme de ce nom est toujours là :\n{o.sortie()}"
                time.sleep(0.3)

    def fermeture(self):
        """Closing a program through its card, on real Windows processes: the
        one the analysis saw is closed; a number that now names a program of
        another name, or one started after the analysis, is left alone and
        read as already closed."""
        with self.ordinateur("fermeture") as o:
            vu, pid_vu = self.lancer_attente(o, "vu")
            time.sleep(3)
            analyse = time.localtime()
            # Past the two seconds a whole-second date leaves as margin.
            time.sleep(4)
            tard, pid_tard = self.lancer_attente(o, "tard")
            constat = self.constat_processus
            rapport = o.prefixe / "drive_c" / "windows" / "system32" / "rapport.json"
            document = json.loads(rapport.read_text(encoding="utf-8"))
            # The form the Windows engine writes the date in, in the computer's own time.
            mois = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
                    "October", "November", "December"]
            jours = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
            document["Machine"]["DateAnalyse"] = {"DateTime": f"{jours[analyse.tm_wday]} {analyse.tm_mday} "
                                                              f"{mois[analyse.tm_mon - 1]} {analyse.tm_year} "
                                                              + time.strftime("%H:%M:%S", analyse)}
            document["Constats"] = [constat("attente", pid_vu), constat("bloc-notes", pid_vu),
                                    constat("attente", pid_tard)]
            rapport.write_text(json.dumps(document, ensure_ascii=False, indent=2), encoding="utf-8")

            self.analyser(o)
            assert vu.poll() is None and tard.poll() is None, "un programme a été fermé sans qu'on le demande"
            # The finding's fix guides (ASSISTEE): an outlined button.
            self.ouvrir(o, GUIDE, "Confirmer", contour=True)
            self.capturer(o, "fermeture")
            o.touches("Return")
            fin = time.monotonic() + 20
            while vu.poll() is None:
                assert time.monotonic() < fin, f"le programme vu par l'analyse est toujours là :\n{o.sortie()}"
                time.sleep(0.3)
            time.sleep(2)
            self.capturer(o, "fermeture-faite")
            assert tard.poll() is None, "le programme démarré après l'analyse a été fermé"
            # No card offers a close any more: the two others read as already
            # closed from the start, the first is done.
            o.defiler(ZONE_CARTES, -20)
            for _ in range(16):
                assert not self.boutons_guides(o), "une carte propose encore de fermer un programme"
                o.defiler(ZONE_CARTES, 2)
            assert tard.poll() is None, "le programme démarré après l'analyse a été fermé"

    def surveillance(self):
        """Switching monitoring on where the scheduler shows no task (Wine's
        schtasks says it made one, then knows none): the card says it could not,
        with the scheduler's own reason, never that the watcher is missing, and
        stays off. With the watcher gone, it says so, and names where it looked."""
        with self.ordinateur("surveillance") as o:
            o.lancer()
            fenetre = o.attendre_fenetre("Sorvane")
            session.subprocess.run(["xdotool", "windowmove", fenetre, "0", "0"],
                                   env={**session.os.environ, "DISPLAY": o.ecran})
            time.sleep(2)
            self.capturer(o, "surveillance")
            # The card's switch is the only solid button of the home screen.
            self.ouvrir(o, ACTION, "Indisponible")
            time.sleep(1)
            self.capturer(o, "surveillance-indisponible")
            texte = o.texte_boite("Planificateur de tâches de Windows")
            assert "Planificateur de tâches de Windows" in texte, texte
            assert "Surveillance.ps1" not in texte, texte
            journal = o.profil() / "AppData" / "Local" / "Sorvane" / "surveillance-diagnostic.log"
            lignes = journal.read_text(encoding="utf-8").splitlines()
            assert any("cmd=schtasks /Create" in l or "cmd=schtasks /Query" in l for l in lignes), lignes
            assert (o.profil() / "AppData" / "Local" / "Sorvane" / "Lancer-Surveillance.vbs").exists()

            o.touches("Return")
            o.attendre_disparition("Indisponible")
            o.chemin(r"C:\Program Files\Sorvane\Surveillance.ps1").unlink()
            self.ouvrir(o, ACTION, "Indisponible")
            time.sleep(1)
            self.capturer(o, "surveillance-sans-veilleur")
            texte = o.texte_boite("Le fichier Surveillance.ps1 est introuvable.")
            assert "Le fichier Surveillance.ps1 est introuvable." in texte, texte
            assert r"Script veilleur introuvable : C:\Program Files\Sorvane\Surveillance.ps1" in texte, texte


    def fenetres(self):
        """The windows on screen, listed as the application's card counts them: a
        program of its own, with two windows a person sees and three that are not
        counted (hidden, a tool palette, an owned helper)."""
        essais = self.dossier / "essais"
        with self.ordinateur("fenetres") as o:
            cible = o.prefixe / "drive_c" / "essais"
            shutil.copytree(essais, cible)
            o._donner(cible)
            fait = o.wine(r"C:\essais\essai_fenetres.exe", delai=120)
            print(fait.stdout)
            assert fait.returncode == 0, (fait.returncode, fait.stdout, fait.stderr[-2000:])


def main() -> int:
    essai, dossier = sys.argv[1], pathlib.Path(sys.argv[2])
    captures = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else None
    absent = dossier / "absent.txt"
    if absent.exists() or not (dossier / "Sorvane" / "sorvane_app.exe").exists():
        print(absent.read_text(encoding="utf-8") if absent.exists() else "l'application Windows n'est pas préparée")
        return PASSE
    try:
        getattr(Essai(dossier, captures), essai)()
    except Passe as raison:
        print(raison)
        return PASSE
    return 0


if __name__ == "__main__":
    sys.exit(main())
