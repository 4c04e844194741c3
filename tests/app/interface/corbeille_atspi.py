#!/usr/bin/python3
"""The free-space window on its real operations, driven through the
accessibility bus as a user of a screen reader or of switch access would,
on a real X server: a personal folder ticked and sent to the trash, then the
automatic clean pressed. Nothing of it may be deleted unseen:

- the move says nothing was freed yet, and the folder is in the trash with
  its restore record;
- the estimate, worked out again, shows the trash apart from the temporary
  files, and without the promise to leave documents and photos alone;
- the clean opens the emptying's confirmation, which lists the folder with
  where it came from and flags it, Cancel holding the focus and being the
  default; Cancel leaves the trash as it was;
- only its button that names the gesture empties the trash.

With SORVANE_CAPTURES naming a folder, the screen is saved there at the
estimate, at the confirmation and after the move (1280 x 720).
Exits 77 (skipped) only when the accessibility bus cannot be started.

    dbus-run-session -- corbeille_atspi.py PATH_OF_ESSAI_ATSPI
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases_atspi as bus_atspi  # noqa: E402
from cases_atspi import Arret, attendre, verifier  # noqa: E402

ETAT_FOCALISE = 12
ETAT_PAR_DEFAUT = 39


def fichier_creux(chemin, octets):
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "wb") as f:
        f.truncate(octets)


def noms(dossier):
    try:
        return set(os.listdir(dossier))
    except OSError:
        return set()


def capturer(env, nom):
    dossier = os.environ.get("SORVANE_CAPTURES")
    importer = shutil.which("import")
    if not dossier or not importer:
        return
    os.makedirs(dossier, exist_ok=True)
    subprocess.run([importer, "-window", "root", os.path.join(dossier, nom)], env=env, check=False)


def appuyer(bus, ref):
    """The button's Press action, as switch access gives it."""
    objet = bus.objet(ref)
    actions = [str(a[0]).lower() for a in objet.GetActions(dbus_interface=bus_atspi.ACTION)]
    verifier("press" in actions, "pas d'action Press sur %s : %s" % (bus.nom(ref), actions))
    if "press" in actions:
        objet.DoAction(actions.index("press"), dbus_interface=bus_atspi.ACTION)


def textes_sous(bus, ref, profondeur=12):
    """The names of everything below `ref`."""
    vus = []
    if profondeur < 0:
        return vus
    for enfant in bus.enfants(ref):
        vus.append(bus.nom(enfant))
        vus.extend(textes_sous(bus, enfant, profondeur - 1))
    return vus


def sensible(bus, ref):
    return bus_atspi.ETAT_SENSIBLE in bus.etats(ref)


def main():
    programme = sys.argv[1]
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        bus_atspi.sauter("Xvfb absent")
    bus = bus_atspi.Bus()
    racine = tempfile.mkdtemp(prefix="corbeille-atspi-")
    serveur = None
    application = None
    try:
        serveur, ecran = bus_atspi.lancer_xvfb(xvfb, "1280x720x24")
        if not ecran:
            bus_atspi.sauter("Xvfb ne démarre pas")
        home = os.path.join(racine, "home")
        donnees = os.path.join(racine, "donnees")
        corbeille = os.path.join(donnees, "Trash")
        photos = os.path.join(home, "Pictures", "Photos vacances")
        fichier_creux(os.path.join(photos, "plage.jpg"), 3 * 1024 * 1024)
        fichier_creux(os.path.join(home, "Downloads", "setup.exe"), 2 * 1024 * 1024)
        env = dict(os.environ, DISPLAY=":" + ecran, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   HOME=home, XDG_DATA_HOME=donnees, XDG_CONFIG_HOME=os.path.join(racine, "config"),
                   SORVANE_RACINE=os.path.join(racine, "systeme"), TMPDIR=os.path.join(racine, "systeme", "tmp"))
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.pop("TEMP", None)
        # Something the user threw away earlier, with the desktop's own tool.
        vieux = os.path.join(home, "Downloads", "vieux.iso")
        fichier_creux(vieux, 1024 * 1024)
        subprocess.run(["/usr/bin/gio", "trash", vieux], env=env, check=True)

        application = bus_atspi.demarrer(programme, env, ["--reel"])
        verifier(application.pret, "la fenêtre ne s'ouvre pas")
        app = bus.application("essai_atspi")
        if app is None:
            verifier(False, "l'application n'apparaît pas sur le bus d'accessibilité")
            raise Arret()

        nettoyer = bus.trouver(app, "Nettoyer maintenant")
        envoyer = bus.trouver(app, "Envoyer à la Corbeille")
        ligne = None
        verifier(attendre(lambda: bus.trouver(app, "Photos vacances, 3 Mo, données personnelles ?") is not None),
                 "pas de ligne « Photos vacances » : %r" % textes_sous(bus, app))
        ligne = bus.trouver(app, "Photos vacances, 3 Mo, données personnelles ?")
        if not (nettoyer and envoyer and ligne):
            raise Arret()
        verifier(attendre(lambda: sensible(bus, nettoyer)), "le nettoyage reste impossible")
        estimation = bus.propriete(nettoyer, "Description")
        verifier(estimation == "Fichiers temporaires : rien à libérer.\nCorbeille : 1 Mo (1 élément(s)), vidée "
                 "seulement après vous avoir montré ce qu'elle contient.", "estimation : %r" % estimation)

        # The personal folder ticked and sent, through its confirmation.
        bus.basculer(ligne)
        verifier(attendre(lambda: sensible(bus, envoyer)), "l'envoi reste impossible")
        appuyer(bus, envoyer)
        verifier(attendre(lambda: bus.trouver(app, "Vérifiez avant de continuer", 3) is not None),
                 "pas de confirmation d'envoi")
        confirmation = bus.trouver(app, "Vérifiez avant de continuer", 3)
        if not confirmation:
            raise Arret()
        appuyer(bus, bus.trouver(confirmation, "Envoyer à la Corbeille"))
        verifier(attendre(lambda: "Photos vacances" in noms(os.path.join(corbeille, "files"))),
                 "le dossier n'est pas dans la Corbeille")
        verifier(not os.path.exists(photos), "le dossier est encore à sa place")
        verifier("Photos vacances.trashinfo" in noms(os.path.join(corbeille, "info")), "pas de fiche de restauration")
        verifier(attendre(lambda: application.lire_sortie() or application.boites), "pas de message après l'envoi")
        boites = application.nouvelles_boites(0.2)
        verifier(len(boites) == 1 and boites[0][1].startswith(
            "1 élément(s) envoyé(s) à la Corbeille (3 Mo).\\nLe disque n'a encore rien gagné"),
            "message après l'envoi : %r" % boites)
        capturer(env, "apres-deplacement.png")

        # The estimate worked out again: the folder counts in the trash.
        attendu = ("Fichiers temporaires : rien à libérer.\nCorbeille : 4 Mo (2 élément(s)), vidée seulement après "
                   "vous avoir montré ce qu'elle contient.")
        verifier(attendre(lambda: sensible(bus, nettoyer) and bus.propriete(nettoyer, "Description") == attendu),
                 "estimation après l'envoi : %r" % bus.propriete(nettoyer, "Description"))
        capturer(env, "estimation.png")

        def confirmation_du_vidage():
            appuyer(bus, nettoyer)
            trouvee = []
            attendre(lambda: trouvee.append(bus.trouver(app, "Vider la Corbeille ?", 3)) or trouvee[-1] is not None)
            return trouvee[-1] if trouvee else None

        # The clean asks first, listing the folder with where it came from;
        # Cancel, the default and focused answer, leaves the trash as it was.
        vider = confirmation_du_vidage()
        verifier(vider is not None, "le nettoyage n'a pas demandé avant de vider la Corbeille")
        if vider is None:
            raise Arret()
        vus = textes_sous(bus, vider)
        for texte in ["📁  Photos vacances  ⚠️", "Venait de : " + photos, "📄  vieux.iso", "Venait de : " + vieux]:
            verifier(texte in vus, "%r absent de la confirmation : %r" % (texte, vus))
        verifier(vus.index("📁  Photos vacances  ⚠️") < vus.index("📄  vieux.iso"), "pas du plus gros au plus petit")
        annuler = bus.trouver(vider, "Annuler")
        verifier(annuler is not None and ETAT_FOCALISE in bus.etats(annuler), "Annuler n'a pas le focus")
        verifier(annuler is not None and ETAT_PAR_DEFAUT in bus.etats(annuler), "Annuler n'est pas le choix par défaut")
        capturer(env, "confirmation-vidage.png")
        appuyer(bus, annuler)
        verifier(attendre(lambda: bus.trouver(app, "Vider la Corbeille ?", 3) is None), "la confirmation reste")
        verifier(noms(os.path.join(corbeille, "files")) == {"Photos vacances", "vieux.iso"},
                 "Annuler a touché la Corbeille : %r" % noms(os.path.join(corbeille, "files")))

        # Confirmed, the trash is emptied.
        vider = confirmation_du_vidage()
        verifier(vider is not None, "pas de confirmation la seconde fois")
        if vider is None:
            raise Arret()
        appuyer(bus, bus.trouver(vider, "Vider la Corbeille"))
        verifier(attendre(lambda: noms(os.path.join(corbeille, "files")) == set()), "la Corbeille n'est pas vidée")
        verifier(attendre(lambda: bus.propriete(nettoyer, "Description") == "✓  4 Mo libérés."),
                 "bilan : %r" % bus.propriete(nettoyer, "Description"))
    except Arret:
        pass
    finally:
        bus_atspi.arreter(application, serveur, racine)
    bus_atspi.conclure(bus_atspi.echecs)


if __name__ == "__main__":
    main()
