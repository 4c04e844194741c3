#!/usr/bin/env python3
"""The real /etc/xdg/autostart entries of Debian's desktops, for fixture roots.

The packages are fetched with `apt-get download` into a cache outside the repository
(SORVANE_CACHE_DEBS, default ~/.cache/sorvane-tests/debs): they are other projects'
files and are never committed. Only etc/xdg/autostart/*.desktop is unpacked, plus an
empty executable for every program the packages ship, so that TryExec finds what an
installed system has.

    debs = telecharger(BUREAUX["GNOME"])          # raises Indisponible: skip (77)
    installer(debs, racine)
    retenues(racine, "GNOME", maison)             # the entries a user chose

From a shell: `autostart.py installer RACINE` (status 77 when unavailable).

`retenues` applies the XDG autostart rules the way a session does; it is the yardstick
the engine's count is checked against.
"""

import glob
import os
import shutil
import subprocess
import tarfile
import tempfile

# Debian 12: the packages of task-gnome-desktop, task-kde-desktop and task-xfce-desktop
# (with their recommends, as the installer puts them) that ship files in
# /etc/xdg/autostart, found with apt-file in the bookworm archive.
BUREAUX = {
    "GNOME": ["at-spi2-core", "desktop-base", "evolution-data-server", "geoclue-2.0",
              "gnome-disk-utility", "gnome-initial-setup", "gnome-keyring", "gnome-settings-daemon",
              "gnome-shell", "gnome-software", "im-config", "network-manager-gnome", "orca",
              "tracker-miner-fs", "xdg-user-dirs", "xdg-user-dirs-gtk"],
    "KDE": ["at-spi2-core", "baloo-kf5", "desktop-base", "geoclue-2.0", "gnome-keyring",
            "kalendarac", "kdeconnect", "konqueror", "kup-backup", "libpam-kwallet-common", "orca",
            "plasma-desktop", "plasma-discover", "plasma-workspace", "polkit-kde-agent-1",
            "powerdevil", "pulseaudio", "xdg-user-dirs"],
    "XFCE": ["at-spi2-core", "desktop-base", "gnome-keyring", "light-locker",
             "network-manager-gnome", "orca", "policykit-1-gnome", "pulseaudio",
             "system-config-printer", "xdg-user-dirs", "xfce4-clipman", "xfce4-notifyd",
             "xfce4-power-manager", "xfce4-session", "xfce4-settings", "xiccd"],
}
# Common additions a user or a vendor makes.
EXTRAS = ["blueman", "spice-vdagent", "snapd", "open-vm-tools-desktop", "deja-dup", "hplip-gui"]

CHEMINS = ("/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin")
PROGRAMMES = ("usr/bin/", "usr/sbin/", "bin/", "sbin/", "usr/libexec/", "usr/lib/")


class Indisponible(Exception):
    """The archive or the tools cannot be reached: a test says so and skips."""


def cache_par_defaut():
    return os.environ.get("SORVANE_CACHE_DEBS") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "sorvane-tests", "debs")


def telecharger(paquets, cache=None):
    """{package: .deb path}; the cache is used first, the archive only for what it lacks."""
    cache = cache or cache_par_defaut()
    os.makedirs(cache, exist_ok=True)
    trouves, manquants = {}, []
    for p in paquets:
        deja = sorted(glob.glob(os.path.join(cache, f"{p}_*.deb")))
        if deja:
            trouves[p] = deja[-1]
        else:
            manquants.append(p)
    if manquants:
        if not shutil.which("apt-get") or not shutil.which("dpkg-deb"):
            raise Indisponible("apt-get ou dpkg-deb absent : pas une machine Debian")
        # apt drops to the _apt user for downloads: a folder of its own it can write to.
        with tempfile.TemporaryDirectory(dir=cache) as tmp:
            os.chmod(tmp, 0o777)
            r = subprocess.run(["apt-get", "download", "-q"] + manquants, cwd=tmp,
                               capture_output=True, timeout=600)
            if r.returncode != 0:
                raise Indisponible("apt-get download : " + r.stderr.decode(errors="replace").strip())
            for f in os.listdir(tmp):
                shutil.move(os.path.join(tmp, f), os.path.join(cache, f))
        for p in manquants:
            deja = sorted(glob.glob(os.path.join(cache, f"{p}_*.deb")))
            if not deja:
                raise Indisponible(f"{p} : rien de telecharge")
            trouves[p] = deja[-1]
    return trouves


def installer(debs, racine, programmes=True):
    """Unpacks the autostart entries of the packages into `racine`; with `programmes`, an
    empty executable stands for each program the package ships. Returns the entries written."""
    ecrites = []
    for paquet, deb in sorted(debs.items()):
        flux = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
        with tarfile.open(fileobj=flux.stdout, mode="r|") as tar:
            for membre in tar:
                nom = membre.name.removeprefix("./")
                entree = nom.startswith("etc/xdg/autostart/") and nom.endswith(".desktop")
                programme = (programmes and nom.startswith(PROGRAMMES) and membre.mode & 0o111
                             and (membre.isfile() or membre.issym()))
                if not (entree or programme):
                    continue
                cible = os.path.join(racine, nom)
                os.makedirs(os.path.dirname(cible), exist_ok=True)
                if entree and membre.isfile():
                    with open(cible, "wb") as f:
                        f.write(tar.extractfile(membre).read())
                    ecrites.append(cible)
                elif entree and membre.issym():
                    # a few entries are links to the menu entry of the application
                    if os.path.lexists(cible):
                        os.remove(cible)
                    os.symlink(membre.linkname, cible)
                    ecrites.append(cible)
                elif not os.path.lexists(cible):
                    open(cible, "wb").close()
                    os.chmod(cible, 0o755)
        flux.wait()
        if flux.returncode != 0:
            raise RuntimeError(f"dpkg-deb --fsys-tarfile {deb} : statut {flux.returncode}")
    return ecrites


# ---------------------------------------------------------------- reading

def lire(chemin):
    """The keys of the [Desktop Entry] group: comments and other groups left out,
    white space around '=' ignored, localized keys kept under their full name."""
    try:
        with open(chemin, "rb") as f:
            texte = f.read().decode("utf-8", errors="replace")
    except OSError:
        return None
    cles, groupe = {}, None
    for ligne in texte.split("\n"):
        ligne = ligne.strip()
        if not ligne or ligne.startswith("#"):
            continue
        if ligne.startswith("[") and ligne.endswith("]"):
            groupe = ligne[1:-1]
            continue
        if groupe != "Desktop Entry" or "=" not in ligne:
            continue
        cle, valeur = ligne.split("=", 1)
        cles.setdefault(cle.strip(), valeur.strip())
    return cles


def _vrai(valeur):
    return (valeur or "").strip().lower() == "true"


def _liste(valeur):
    return [v for v in (valeur or "").split(";") if v]


def _trouve(racine, programme, chemins):
    if not programme:
        return True
    if programme.startswith("/"):
        candidats = [programme]
    else:
        candidats = [os.path.join(d, programme) for d in chemins]
    for c in candidats:
        complet = os.path.join(racine, c.lstrip("/"))
        if os.path.isfile(complet) and os.access(complet, os.X_OK):
            return True
    return False


def entrees(racine, maison=None):
    """{file name: (folder, keys)}: the user's folder first, it hides the system's."""
    dossiers = []
    if maison:
        dossiers.append(os.path.join(maison, ".config", "autostart"))
    dossiers.append(os.path.join(racine, "etc", "xdg", "autostart"))
    vues = {}
    for d in dossiers:
        for nom in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            if nom.endswith(".desktop") and nom not in vues:
                vues[nom] = (d, lire(os.path.join(d, nom)))
    return vues


def juger(cles, bureau, racine, chemins=CHEMINS, cachees=False):
    """Why an entry is not a program the user chose, or None when it is one. With
    `cachees`, NoDisplay=true entries count as parts of the desktop too: the session
    settings of GNOME leave them out of the list a user is shown."""
    if cles is None:
        return "illisible"
    if _vrai(cles.get("Hidden")):
        return "Hidden"
    if cles.get("Type", "Application") != "Application":
        return "Type"
    if bureau:
        courants = bureau.split(":")
        seulement, jamais = _liste(cles.get("OnlyShowIn")), _liste(cles.get("NotShowIn"))
        if seulement and not any(b in seulement for b in courants):
            return "OnlyShowIn"
        if any(b in jamais for b in courants):
            return "NotShowIn"
    if cles.get("X-GNOME-Autostart-enabled", "").strip().lower() == "false":
        return "X-GNOME-Autostart-enabled"
    if not _trouve(racine, cles.get("TryExec"), chemins):
        return "TryExec"
    if _vrai(cles.get("X-GNOME-HiddenUnderSystemd")):
        return "X-GNOME-HiddenUnderSystemd"
    if cles.get("X-GNOME-Autostart-Phase") or cles.get("X-KDE-autostart-phase"):
        return "phase"
    if cachees and _vrai(cles.get("NoDisplay")):
        return "NoDisplay"
    return None


def retenues(racine, bureau, maison=None, chemins=CHEMINS, cachees=False):
    """The entries counted as the user's programs, by file name."""
    return sorted(nom for nom, (_, cles) in entrees(racine, maison).items()
                  if juger(cles, bureau, racine, chemins, cachees) is None)


def _auto_controle():
    try:
        debs = telecharger(sorted({p for ps in BUREAUX.values() for p in ps} | set(EXTRAS)))
    except Indisponible as e:
        print("indisponible :", e)
        return 77
    with tempfile.TemporaryDirectory() as d:
        for bureau, paquets in BUREAUX.items():
            racine = os.path.join(d, bureau)
            ecrites = installer({p: debs[p] for p in paquets}, racine)
            restent = retenues(racine, bureau)
            visibles = retenues(racine, bureau, cachees=True)
            print(f"{bureau} : {len(ecrites)} entrees, {len(restent)} retenues, "
                  f"{len(visibles)} sans NoDisplay : {' '.join(restent)}")
            assert len(ecrites) >= 10, ecrites
            # XFCE marks none of its own daemons as part of the session: 8 remain there
            # unless NoDisplay or a list of its components is taken into account.
            assert len(restent if bureau != "XFCE" else visibles) < 8, restent
        # A user's own entry counts; their copy with Hidden switches the system's off.
        maison = os.path.join(d, "maison")
        perso = os.path.join(maison, ".config", "autostart")
        os.makedirs(perso)
        with open(os.path.join(perso, "dropbox.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Dropbox\nExec=dropbox start -i\n")
        with open(os.path.join(perso, "nm-applet.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=nm\nExec=nm-applet\nHidden = true\n")
        avant = retenues(os.path.join(d, "GNOME"), "GNOME")
        apres = retenues(os.path.join(d, "GNOME"), "GNOME", maison)
        assert set(apres) == (set(avant) - {"nm-applet.desktop"}) | {"dropbox.desktop"}, (avant, apres)
    print("autostart : ok")
    return 0


def _installer_tout(racine):
    """`autostart.py installer RACINE`: each desktop's entries into RACINE/<desktop>,
    the extras into RACINE/EXTRAS, for tests in other languages. 77 when unavailable."""
    try:
        debs = telecharger(sorted({p for ps in BUREAUX.values() for p in ps} | set(EXTRAS)))
    except Indisponible as e:
        print("indisponible :", e)
        return 77
    for bureau, paquets in list(BUREAUX.items()) + [("EXTRAS", EXTRAS)]:
        installer({p: debs[p] for p in paquets}, os.path.join(racine, bureau))
    return 0


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "installer":
        raise SystemExit(_installer_tout(sys.argv[2]))
    raise SystemExit(_auto_controle())
