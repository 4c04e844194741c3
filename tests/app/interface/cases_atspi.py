#!/usr/bin/python3
"""The check boxes of the autostart window and of the free-space window,
driven from outside as assistive technologies drive them: through the
accessibility bus (AT-SPI) that at-spi2-core's bus launcher starts on the
private session bus of dbus-run-session, the application on a real X server
(Xvfb). Each way of changing a box must do what the box says:

- the Toggle action (switch access, voice control) on a ticked entry switches
  it off on disk; on an entry already off it says how to turn it back on and
  leaves it off; on an entry that cannot be written it says so and shows it on
  again;
- a click at the place the bus gives for the box, and Space on the box the bus
  gave the focus to, do the same;
- the Toggle action on a row of the free-space window updates its selection.

Exits 77 (skipped) only when the accessibility bus cannot be started.

    dbus-run-session -- cases_atspi.py PATH_OF_ESSAI_ATSPI
"""

import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time

SAUTE = 77
ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
COMPOSANT = "org.a11y.atspi.Component"
PROPRIETES = "org.freedesktop.DBus.Properties"
ETAT_COCHE = 4
ETAT_SENSIBLE = 24

echecs = []


class Arret(Exception):
    """Nothing more can be tried."""


def arreter(application, serveur, racine):
    """The application and the accessibility bus stopped, the run's folder removed."""
    if application:
        application.fermer()
    if serveur:
        serveur.terminate()
        serveur.wait()
    shutil.rmtree(racine, ignore_errors=True)


def conclure(echecs):
    """The run's verdict, as the test list reads it: a non-zero status on any failure."""
    if echecs:
        print("%d échec(s)" % len(echecs))
        sys.exit(1)
    print("tout va bien")


def verifier(condition, message):
    if not condition:
        echecs.append(message)
        print("ÉCHEC :", message, flush=True)


def sauter(raison):
    print("SAUTÉ :", raison, flush=True)
    sys.exit(SAUTE)


def attendre(condition, secondes=15):
    fin = time.monotonic() + secondes
    while time.monotonic() < fin:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def ecrire(chemin, texte):
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "w", encoding="utf-8") as f:
        f.write(texte)


def lire(chemin):
    try:
        with open(chemin, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


class Bus:
    """The accessibility bus, seen as a screen reader sees it."""

    def __init__(self):
        import dbus

        self.dbus = dbus
        try:
            session = dbus.SessionBus()
            # The accessibility bus's launcher puts its socket in the runtime
            # folder, the same for every run of the same account: another run
            # at the same moment would take it over. This run's is its own.
            self.dossier = tempfile.mkdtemp(prefix="atspi-")
            atexit.register(shutil.rmtree, self.dossier, True)
            session.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").UpdateActivationEnvironment(
                {"XDG_RUNTIME_DIR": self.dossier}, dbus_interface="org.freedesktop.DBus")
            lanceur = session.get_object("org.a11y.Bus", "/org/a11y/bus")
            adresse = lanceur.GetAddress(dbus_interface="org.a11y.Bus")
            self.connexion = dbus.bus.BusConnection(str(adresse))
        except dbus.exceptions.DBusException as erreur:
            sauter("bus d'accessibilité indisponible : %s" % erreur)

    def objet(self, ref):
        return self.connexion.get_object(ref[0], ref[1], introspect=False)

    def enfants(self, ref):
        try:
            return [(str(n), str(c)) for n, c in self.objet(ref).GetChildren(dbus_interface=ACCESSIBLE)]
        except self.dbus.exceptions.DBusException:
            return []

    def propriete(self, ref, nom, interface=ACCESSIBLE):
        return str(self.objet(ref).Get(interface, nom, dbus_interface=PROPRIETES))

    def nom(self, ref):
        try:
            return self.propriete(ref, "Name")
        except self.dbus.exceptions.DBusException:
            return ""

    def etats(self, ref):
        bits = self.objet(ref).GetState(dbus_interface=ACCESSIBLE)
        return {i for i in range(64) if int(bits[i // 32]) & (1 << (i % 32))}

    def coche(self, ref):
        return ETAT_COCHE in self.etats(ref)

    def application(self, nom, secondes=20):
        racine = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        trouvee = []

        def chercher():
            for ref in self.enfants(racine):
                if self.nom(ref) == nom:
                    trouvee.append(ref)
                    return True
            return False

        attendre(chercher, secondes)
        return trouvee[0] if trouvee else None

    def trouver(self, depart, nom, profondeur=25):
        """The first accessible below `depart` called `nom`, depth first."""
        if profondeur < 0:
            return None
        for ref in self.enfants(depart):
            if self.nom(ref) == nom:
                return ref
            dessous = self.trouver(ref, nom, profondeur - 1)
            if dessous:
                return dessous
        return None

    def basculer(self, ref):
        """The box's Toggle action, by the name the bus lists it under."""
        objet = self.objet(ref)
        actions = [str(a[0]) for a in objet.GetActions(dbus_interface=ACTION)]
        noms = [a.lower() for a in actions]
        verifier("toggle" in noms, "pas d'action Toggle sur %s : %s" % (self.nom(ref), actions))
        if "toggle" in noms:
            objet.DoAction(noms.index("toggle"), dbus_interface=ACTION)

    def etendue(self, ref):
        x, y, l, h = self.objet(ref).GetExtents(0, dbus_interface=COMPOSANT)
        return int(x), int(y), int(l), int(h)


class Application:
    """essai_atspi on its display, its printed boxes gathered."""

    def __init__(self, programme, env, arguments=()):
        self.processus = subprocess.Popen([programme, *arguments], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          text=True, encoding="utf-8")
        self.boites = []
        self.pret = False
        os.set_blocking(self.processus.stdout.fileno(), False)

    def lire_sortie(self):
        while True:
            ligne = self.processus.stdout.readline()
            if not ligne:
                return
            ligne = ligne.rstrip("\n")
            if ligne == "PRET":
                self.pret = True
            elif ligne.startswith("BOITE|"):
                self.boites.append(tuple(ligne.split("|", 2)[1:]))

    def nouvelles_boites(self, secondes=0.5):
        time.sleep(secondes)
        self.lire_sortie()
        vues, self.boites = self.boites, []
        return vues

    def fermer(self):
        try:
            self.processus.stdin.close()
            self.processus.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.processus.kill()
            self.processus.wait()


def lancer_xvfb(xvfb, ecran="1400x900x24"):
    """An X server of its own, on the first free display; (process, display
    number), the number empty when it did not start."""
    lecture, ecriture = os.pipe()
    serveur = subprocess.Popen([xvfb, "-displayfd", str(ecriture), "-screen", "0", ecran, "-nolisten", "tcp"],
                               pass_fds=(ecriture,), stderr=subprocess.DEVNULL)
    os.close(ecriture)
    numero = b""
    while not numero.endswith(b"\n"):
        morceau = os.read(lecture, 16)
        if not morceau:
            break
        numero += morceau
    os.close(lecture)
    return serveur, numero.decode().strip()


def demarrer(programme, env, arguments=()):
    """The program on its display, once it says it is ready; a display just
    opened may still turn a first client away."""
    application = None
    for _ in range(3):
        application = Application(programme, env, arguments)
        attendre(lambda: application.lire_sortie() or application.pret or application.processus.poll() is not None)
        if application.pret:
            break
        application.fermer()
    return application


def session(racine):
    config = os.path.join(racine, "config", "autostart")
    systeme = os.path.join(racine, "systeme", "etc", "xdg", "autostart")
    ecrire(os.path.join(config, "conky.desktop"), "[Desktop Entry]\nName=Conky\nExec=conky\nHidden=true\n")
    for fichier, nom, commande in [
        ("dropbox.desktop", "Dropbox", "dropbox start -i"),
        ("skype.desktop", "Skype", "skypeforlinux"),
        ("signal.desktop", "Signal", "signal-desktop"),
        ("nextcloud.desktop", "Nextcloud", "nextcloud --background"),
    ]:
        ecrire(os.path.join(systeme, fichier), "[Desktop Entry]\nType=Application\nName=%s\nExec=%s\n" % (nom, commande))
    # Where Skype's user copy would go, a folder: it cannot be switched off.
    os.makedirs(os.path.join(config, "skype.desktop"))
    os.makedirs(os.path.join(racine, "home"))
    return config


def main():
    programme = sys.argv[1]
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sauter("Xvfb absent")
    bus = Bus()
    racine = tempfile.mkdtemp(prefix="cases-atspi-")
    serveur = None
    application = None
    try:
        serveur, ecran = lancer_xvfb(xvfb)
        if not ecran:
            sauter("Xvfb ne démarre pas")
        config = session(racine)
        env = dict(os.environ, DISPLAY=":" + ecran, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   HOME=os.path.join(racine, "home"), XDG_CONFIG_HOME=os.path.join(racine, "config"),
                   XDG_DATA_HOME=os.path.join(racine, "donnees"), XDG_CURRENT_DESKTOP="GNOME",
                   SORVANE_RACINE=os.path.join(racine, "systeme"))
        env.pop("XDG_CONFIG_DIRS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        application = demarrer(programme, env)
        verifier(application.pret, "la fenêtre ne s'ouvre pas")
        app = bus.application("essai_atspi")
        if app is None:
            verifier(False, "l'application n'apparaît pas sur le bus d'accessibilité")
            raise Arret()
        cases = {}
        for nom in ["Dropbox", "Conky", "Skype", "Signal", "Nextcloud"]:
            cases[nom] = bus.trouver(app, nom)
            verifier(cases[nom] is not None, "pas de case « %s » sur le bus" % nom)
        if None in cases.values():
            raise Arret()

        # Toggle on a ticked entry: off on the screen and on disk.
        verifier(bus.coche(cases["Dropbox"]), "Dropbox devrait être cochée")
        bus.basculer(cases["Dropbox"])
        copie = os.path.join(config, "dropbox.desktop")
        verifier(attendre(lambda: (lire(copie) or "").endswith("Hidden=true\n")),
                 "Toggle n'a pas désactivé Dropbox : %r" % lire(copie))
        verifier(not bus.coche(cases["Dropbox"]), "Dropbox reste cochée")
        verifier(application.nouvelles_boites() == [], "un message pour une désactivation réussie")

        # Toggle on an entry already off: the message, once, and still off.
        avant = lire(os.path.join(config, "conky.desktop"))
        bus.basculer(cases["Conky"])
        boites = application.nouvelles_boites()
        verifier(len(boites) == 1 and boites[0][0] == "Information" and "« Conky »" in boites[0][1],
                 "message de réactivation attendu : %r" % boites)
        verifier(not bus.coche(cases["Conky"]), "Conky s'affiche cochée")
        verifier(lire(os.path.join(config, "conky.desktop")) == avant, "le fichier de Conky a changé")

        # Toggle on an entry that cannot be written: the failure, once, and on again.
        bus.basculer(cases["Skype"])
        boites = application.nouvelles_boites()
        verifier(len(boites) == 1 and boites[0][0] == "Erreur" and "« Skype »" in boites[0][1],
                 "message d'échec attendu : %r" % boites)
        verifier(attendre(lambda: bus.coche(cases["Skype"])), "Skype ne s'affiche pas de nouveau cochée")

        xdotool = shutil.which("xdotool")
        verifier(xdotool is not None, "xdotool absent : clic et Espace non essayés")
        if xdotool:
            outil = dict(env)
            # A click where the bus says the box is.
            x, y, l, h = bus.etendue(cases["Signal"])
            subprocess.run([xdotool, "mousemove", str(x + min(l // 2, 8)), str(y + h // 2), "click", "1"], env=outil,
                           check=False)
            verifier(attendre(lambda: (lire(os.path.join(config, "signal.desktop")) or "").endswith("Hidden=true\n")),
                     "le clic n'a pas désactivé Signal")
            verifier(not bus.coche(cases["Signal"]), "Signal reste cochée après le clic")
            # Space on the box the bus gave the focus to.
            x, y, l, h = bus.etendue(cases["Nextcloud"])
            subprocess.run([xdotool, "mousemove", str(x + l + 40), str(y + h // 2)], env=outil, check=False)
            bus.objet(cases["Nextcloud"]).GrabFocus(dbus_interface=COMPOSANT)
            verifier(attendre(lambda: 12 in bus.etats(cases["Nextcloud"]), 5), "Nextcloud n'a pas le focus")
            subprocess.run([xdotool, "key", "space"], env=outil, check=False)
            verifier(attendre(lambda: (lire(os.path.join(config, "nextcloud.desktop")) or "").endswith("Hidden=true\n")),
                     "Espace n'a pas désactivé Nextcloud")
            verifier(application.nouvelles_boites() == [], "un message pour le clic ou Espace")

        # The free-space window: Toggle on a row counts in the selection.
        ligne = bus.trouver(app, "ubuntu.iso, 4.4 Go")
        envoyer = bus.trouver(app, "Envoyer à la Corbeille")
        verifier(ligne is not None and envoyer is not None, "ligne ou bouton d'envoi absents du bus")
        if ligne and envoyer:
            verifier(ETAT_SENSIBLE not in bus.etats(envoyer), "l'envoi est possible sans rien de coché")
            bus.basculer(ligne)
            attendu = "1 élément(s) sélectionné(s) — 4.4 Go à envoyer à la Corbeille"
            verifier(attendre(lambda: bus.propriete(envoyer, "Description") == attendu),
                     "sélection après Toggle : %r" % bus.propriete(envoyer, "Description"))
            verifier(ETAT_SENSIBLE in bus.etats(envoyer), "l'envoi reste impossible")
            verifier(bus.coche(ligne), "la ligne ne s'affiche pas cochée")
    except Arret:
        pass
    finally:
        arreter(application, serveur, racine)
    conclure(echecs)


if __name__ == "__main__":
    main()
