#!/usr/bin/python3
"""Every button of every window pressed through the accessibility bus (AT-SPI),
by its Press action, as screen readers, switch access and voice control press
them: the main window with a stored result (each card's fix button, the
windows they open and every button of those, the footer's links and the
dialogs behind them), and the free-space window. Pressing buttons out of any
sensible order must never end the application: after every press it must
still be running and still answer on the bus.

The application (essai_boutons) runs on a real X server (Xvfb) in a session
of its own: fake system programs, a fixture processor, the cards' questions
answered "no", so that nothing pressed here reaches the machine.

Exits 77 (skipped) only when the accessibility bus cannot be started.

    dbus-run-session -- boutons_atspi.py PATH_OF_ESSAI_BOUTONS PATH_OF_LIMIT_HELPER
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases_atspi import ACCESSIBLE, ACTION, Application, Bus, attendre, ecrire, sauter  # noqa: E402

ROLES_PRESSES = {"push button", "link"}
ETAT_SENSIBLE = 24
ETAT_VISIBLE = 25  # ATSPI_STATE_SHOWING

echecs = []


def verifier(condition, message):
    if not condition:
        echecs.append(message)
        print("ÉCHEC :", message, flush=True)
    return condition


# Pressed last in the main window: a new analysis rebuilds the cards, and the
# language switch changes every name that follows.
DERNIERS = ("Analyser à nouveau", "English")


def rapport():
    """A stored result whose cards open every fix window and ask every question."""
    constats = [
        (3, "R4-bridage-thermique", "MANUELLE", "Le processeur ralentit pour ne pas chauffer"),
        (3, "R1-processus-bloque", "AUTO", "Un programme tourne en boucle"),
        (2, "R8-demarrage-charge", "ASSISTEE", "Beaucoup de programmes au démarrage"),
        (2, "R3-uptime-eleve", "AUTO", "Pas redémarré depuis longtemps"),
        (2, "R2-memoire-saturee", "ASSISTEE", "Mémoire pleine"),
        (2, "R10-navigateur-gourmand", "ASSISTEE", "Navigateur gourmand"),
        (2, "R4-frequence-basse", "ASSISTEE", "Mode économie"),
        (1, "R11-paquets-abimes", "ASSISTEE", "Paquets abîmés"),
    ]
    controles = [("programmes", "ALERTE"), ("memoire", "ALERTE"), ("navigateur", "ALERTE"),
                 ("eco_navigateur", "OK"), ("chaleur", "ALERTE"), ("disque_espace", "OK"),
                 ("batterie", "SANS OBJET"), ("demarrage_auto", "ALERTE"), ("attente", "OK"),
                 ("charge_globale", "INFO"), ("paquets", "NON EVALUE")]
    return {
        "Machine": {"NomPC": "essai", "Fabricant": "Dell Inc.", "Modele": "Latitude", "Processeur": "Core i5",
                    "RamTotaleGo": 8, "EstPortable": True,
                    "DateAnalyse": {"DateTime": "Sunday 03 January 2027 18:03:44"}},
        "Mesures": [{"Nom": "firefox-esr", "PID": 4242, "PctUnCoeur": 88.0, "PctMachine": 22.0}],
        "Systeme": {},
        "Constats": [{"Gravite": g, "Regle": r, "Titre": titre, "Explication": "Pourquoi cela compte.",
                      "Action": "Ce qu'il faut faire.", "Technique": "firefox-esr (PID 4242) : 88.0%",
                      "Reparation": rep} for g, r, rep, titre in constats],
        "Controles": [{"Cle": c, "Point": c, "Etat": e, "Mesure": "mesure"} for c, e in controles],
        "Produit": {"Nom": "Sorvane", "Editeur": "Kestrova"},
        "Traitement": {"Auto": 2, "Assistee": 5, "Manuelle": 1, "NonDefinie": 0},
        "Score": {},
    }


def session(racine, aide):
    """The user's folders, a stored result, a processor of two policies, an
    engine that answers at once, and fake system programs that only say they
    were called."""
    donnees = os.path.join(racine, "donnees", "Sorvane", "Rapports")
    os.makedirs(donnees)
    with open(os.path.join(donnees, "dernier.json"), "w", encoding="utf-8") as f:
        json.dump(rapport(), f)
    ecrire(os.path.join(donnees, "Diagnostic-essai-2027-01-03_1803.txt"), "rapport texte\n")
    ecrire(os.path.join(racine, "config", "autostart", "dropbox.desktop"),
           "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=dropbox start -i\n")
    ecrire(os.path.join(racine, "config", "autostart", "conky.desktop"),
           "[Desktop Entry]\nName=Conky\nExec=conky\nHidden=true\n")
    for i in range(2):
        politique = os.path.join(racine, "systeme", "sys", "devices", "system", "cpu", "cpufreq", "policy%d" % i)
        ecrire(os.path.join(politique, "cpuinfo_max_freq"), "4000000\n")
        ecrire(os.path.join(politique, "cpuinfo_min_freq"), "400000\n")
        ecrire(os.path.join(politique, "scaling_max_freq"), "4000000\n")
    application = os.path.join(racine, "application")
    os.makedirs(application)
    shutil.copy(aide, os.path.join(application, "sorvane_limite_cpu"))
    # The engine: progress, then the stored result as a fresh one.
    moteur = os.path.join(application, "sorvane_linux")
    ecrire(moteur, "#!/bin/sh\nprintf 'PROGRES|1|2|Identification de la machine\\n'\nsleep 0.3\n"
                   "cp \"%s\" \"$3/Diagnostic-essai-2027-01-03_1804.json\"\n"
                   % os.path.join(donnees, "dernier.json"))
    os.chmod(moteur, 0o755)
    commandes = os.path.join(racine, "commandes")
    os.makedirs(commandes)
    journal = os.path.join(racine, "journal")
    for nom in ["pkexec", "shutdown", "xdg-open", "gnome-system-monitor", "powerprofilesctl", "systemctl",
                "gio", "kill"]:
        chemin = os.path.join(commandes, nom)
        corps = "#!/bin/sh\necho \"%s $*\" >> \"%s\"\n" % (nom, journal)
        # The helper run as the administrator would: the fixture processor is the test's.
        if nom == "pkexec":
            corps += "exec \"$@\"\n"
        ecrire(chemin, corps)
        os.chmod(chemin, 0o755)
    return application, commandes


class Presseur:
    """Presses every button of a window once, and of every window a press
    opens, opening a window again from its button while some of its buttons
    were never pressed (a button that closes it comes before the others)."""

    def __init__(self, bus, application, processus):
        self.bus = bus
        self.app = application
        self.processus = processus
        self.presses = []
        self.faits = {}  # window name -> keys of the buttons pressed in it
        self.vus = {}  # window name -> keys of every button seen in it
        self.laissees = set()  # windows of their own, with nothing that closes them

    def vivant(self):
        return self.processus.processus.poll() is None

    def fenetres(self):
        return {ref: self.bus.nom(ref) for ref in self.bus.enfants(self.app)}

    def boutons(self, fenetre, profondeur=30):
        """The buttons and links shown in `fenetre`, depth first: (reference,
        key, enabled), the key being the name and its rank among the same names."""
        trouves = []
        rangs = {}

        def parcourir(ref, reste):
            if reste < 0:
                return
            for enfant in self.bus.enfants(ref):
                try:
                    role = str(self.bus.objet(enfant).GetRoleName(dbus_interface=ACCESSIBLE))
                    etats = self.bus.etats(enfant)
                except self.bus.dbus.exceptions.DBusException:
                    continue
                if ETAT_VISIBLE not in etats:
                    continue
                if role in ROLES_PRESSES:
                    nom = self.bus.nom(enfant)
                    rangs[nom] = rangs.get(nom, -1) + 1
                    trouves.append((enfant, (nom, rangs[nom]), ETAT_SENSIBLE in etats))
                parcourir(enfant, reste - 1)

        parcourir(fenetre, profondeur)
        return trouves

    def presser(self, ref, cle, ou):
        objet = self.bus.objet(ref)
        actions = [str(a[0]).lower() for a in objet.GetActions(dbus_interface=ACTION)]
        if not verifier("press" in actions, "pas d'action Press sur « %s » (%s) : %s" % (cle[0], ou, actions)):
            return
        print("presse « %s » dans « %s »" % (cle[0], ou), flush=True)
        self.presses.append((ou, cle[0]))
        debut = time.monotonic()
        try:
            objet.DoAction(actions.index("press"), dbus_interface=ACTION)
        except self.bus.dbus.exceptions.DBusException as erreur:
            verifier(False, "« %s » dans « %s » : %s" % (cle[0], ou, erreur.get_dbus_name()))
        # The bus is answered before the press runs: a dialog it opens does not
        # hold a screen reader up.
        verifier(time.monotonic() - debut < 5, "« %s » dans « %s » répond au bout de %.0f s"
                 % (cle[0], ou, time.monotonic() - debut))
        time.sleep(0.6)
        verifier(self.vivant(), "l'application s'est arrêtée après « %s » dans « %s » (code %s)"
                 % (cle[0], ou, self.processus.processus.poll()))

    def restants(self, nom):
        return self.vus.get(nom, set()) - self.faits.get(nom, set())

    def traiter(self, fenetre, nom, connues, profondeur, derniers=()):
        faits = self.faits.setdefault(nom, set())
        vus = self.vus.setdefault(nom, set())
        while self.vivant() and fenetre in self.fenetres():
            boutons = self.boutons(fenetre)
            vus.update(cle for _, cle, _ in boutons)
            a_presser = [(r, c) for r, c, actif in boutons if actif and c not in faits]
            if not a_presser:
                break
            a_presser.sort(key=lambda b: derniers.index(b[1][0]) + 1 if b[1][0] in derniers else 0)
            ref, cle = a_presser[0]
            faits.add(cle)
            self.presser(ref, cle, nom)
            if profondeur < 4:
                self.vider(connues | {fenetre}, profondeur, (fenetre, cle, nom))
        if self.vivant() and fenetre in self.fenetres() and profondeur > 0:
            self.fermer(fenetre, nom)

    def vider(self, connues, profondeur, ouvreur):
        """Deals with each window opened since `connues`; one closed before all
        its buttons were pressed is opened again by `ouvreur` while it can be."""
        essais = 0
        while self.vivant() and essais < 12:
            nouvelles = [(r, n) for r, n in self.fenetres().items() if r not in connues and r not in self.laissees]
            if not nouvelles:
                return
            ref, nom = nouvelles[0]
            self.traiter(ref, nom, connues | {ref}, profondeur + 1)
            if self.restants(nom):
                essais += 1
                if not self.rouvrir(ouvreur):
                    return

    def rouvrir(self, ouvreur):
        fenetre, cle, nom = ouvreur
        if fenetre not in self.fenetres():
            return False
        for ref, c, actif in self.boutons(fenetre):
            if c == cle and actif:
                self.presser(ref, cle, nom)
                return True
        return False

    def fermer(self, fenetre, nom):
        for ref, cle, actif in self.boutons(fenetre):
            if actif and cle[0] in ("Annuler", "Fermer", "J'ai compris", "Cancel", "Close", "OK"):
                self.presser(ref, cle, nom)
                return
        # The detailed report is a window of its own, closed from its title
        # bar, which the bus does not reach; it blocks nothing.
        self.laissees.add(fenetre)


def main():
    programme, aide = sys.argv[1], sys.argv[2]
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sauter("Xvfb absent")
    bus = Bus()
    racine = tempfile.mkdtemp(prefix="boutons-atspi-")
    serveur = None
    application = None
    try:
        lecture, ecriture = os.pipe()
        serveur = subprocess.Popen([xvfb, "-displayfd", str(ecriture), "-screen", "0", "1366x768x24", "-nolisten",
                                    "tcp"], pass_fds=(ecriture,), stderr=subprocess.DEVNULL)
        os.close(ecriture)
        ecran = b""
        while not ecran.endswith(b"\n"):
            morceau = os.read(lecture, 16)
            if not morceau:
                break
            ecran += morceau
        ecran = ecran.decode().strip()
        os.close(lecture)
        if not ecran:
            sauter("Xvfb ne démarre pas")
        dossier_application, commandes = session(racine, aide)
        env = dict(os.environ, DISPLAY=":" + ecran, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   HOME=os.path.join(racine, "home"), XDG_CONFIG_HOME=os.path.join(racine, "config"),
                   XDG_DATA_HOME=os.path.join(racine, "donnees"), XDG_CURRENT_DESKTOP="GNOME",
                   SORVANE_RACINE=os.path.join(racine, "systeme"), SORVANE_ESSAI_APPLICATION=dossier_application,
                   SORVANE_ESSAI_COMMANDES=commandes, PATH=commandes + ":/usr/bin:/bin")
        os.makedirs(env["HOME"], exist_ok=True)
        env.pop("XDG_CONFIG_DIRS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        for _ in range(3):
            application = Application(programme, env)
            attendre(lambda: application.lire_sortie() or application.pret or application.processus.poll() is not None)
            if application.pret:
                break
            application.fermer()
        if not verifier(application.pret, "les fenêtres ne s'ouvrent pas"):
            return
        app = bus.application("essai_boutons")
        if not verifier(app is not None, "l'application n'apparaît pas sur le bus d'accessibilité"):
            return
        presseur = Presseur(bus, app, application)
        attendre(lambda: len(presseur.fenetres()) >= 2)
        fenetres = presseur.fenetres()
        principale = next((r for r, n in fenetres.items() if n == "Sorvane"), None)
        liberer = next((r for r, n in fenetres.items() if n != "Sorvane"), None)
        if not verifier(principale and liberer, "fenêtres sur le bus : %s" % list(fenetres.values())):
            return
        connues = set(fenetres)

        # The stored result first, so that the cards and the footer are there.
        dernier = [(r, c) for r, c, actif in presseur.boutons(principale) if c[0] == "Voir le dernier résultat"]
        if verifier(dernier, "pas de bouton « Voir le dernier résultat »"):
            presseur.presser(dernier[0][0], dernier[0][1], "Sorvane")
        verifier(attendre(lambda: any(c[0] == "Exporter le rapport" for _, c, _ in presseur.boutons(principale)), 10),
                 "le résultat ne s'affiche pas")
        presseur.traiter(principale, "Sorvane", connues, 0, DERNIERS)
        faits = {cle[0] for cle in presseur.faits.get("Sorvane", set())}
        for attendu in ["Exporter le rapport", "Voir le détail technique", "Paramètres Pro"]:
            verifier(attendu in faits, "« %s » jamais pressé" % attendu)
        verifier(any(f == "Réduire la charge du processeur" and n == "Appliquer" for f, n in presseur.presses),
                 "« Appliquer » de la limite du processeur jamais pressé")

        if presseur.vivant() and liberer in presseur.fenetres():
            attendre(lambda: any(c[0] == "Nettoyer maintenant" and actif for _, c, actif in presseur.boutons(liberer)), 10)
            presseur.traiter(liberer, fenetres[liberer], connues, 1)
        verifier(presseur.vivant(), "l'application ne tourne plus à la fin")
        try:
            bus.nom(app)
        except bus.dbus.exceptions.DBusException:
            verifier(False, "l'application ne répond plus sur le bus")
        print("%d boutons pressés" % len(presseur.presses))
    finally:
        if application:
            application.fermer()
        if serveur:
            serveur.terminate()
            serveur.wait()
        shutil.rmtree(racine, ignore_errors=True)
    if echecs:
        print("%d échec(s)" % len(echecs))
        sys.exit(1)
    print("tout va bien")


if __name__ == "__main__":
    main()
