#!/usr/bin/env python3
"""Real debsums, rpm and pacman on scratch roots, never on this machine's own files.

Each family has a tiny package of our own, built with the family's real tool
(dpkg-deb, rpmbuild, makepkg), installed into a fixture root with the real package
manager, and a fake command for PATH that runs the real checker on that root:

    racine = ...; outils = ...
    installer_deb(racine, construire_deb(tmp))
    debsums_factice(outils, racine)      # `debsums -c` now checks the fixture
    modifier(racine, FICHIER)            # a changed file, as a test wants

The package holds a program, a configuration file and a documentation file, so
that changed, missing and configuration files can all be shown. A family whose tools
are missing gives `Indisponible` (the test skips with 77).
"""

import os
import shutil
import subprocess
import tempfile

NOM = "sorvane-essai"
PROGRAMME = "/usr/bin/sorvane-essai"
CONFIGURATION = "/etc/sorvane-essai.conf"
DOCUMENTATION = "/usr/share/doc/sorvane-essai/LISEZMOI"
CONTENUS = {PROGRAMME: b"#!/bin/sh\necho essai\n", CONFIGURATION: b"reglage=1\n",
            DOCUMENTATION: b"lisez-moi\n"}


class Indisponible(Exception):
    pass


def _exiger(*programmes):
    for p in programmes:
        if not shutil.which(p):
            raise Indisponible(f"{p} introuvable")


def _lancer(commande, **options):
    r = subprocess.run(commande, capture_output=True, timeout=300, **options)
    if r.returncode != 0:
        raise RuntimeError(f"{commande[0]} : statut {r.returncode} : {r.stderr.decode(errors='replace')}")
    return r


def _factice(outils, nom, ligne):
    os.makedirs(outils, exist_ok=True)
    chemin = os.path.join(outils, nom)
    with open(chemin, "w") as f:
        f.write("#!/bin/sh\n" + ligne + "\n")
    os.chmod(chemin, 0o755)
    return chemin


def _echappe(contenu):
    """For printf inside rpmbuild's recipe or a PKGBUILD: our contents hold no quote nor percent."""
    return contenu.decode().replace("\n", "\\n")


def _ouvrir_parents(chemin):
    """mkdtemp folders are 0700: let another user through, within the temporary folder only."""
    racine_temp = os.path.realpath(tempfile.gettempdir())
    d = os.path.realpath(chemin)
    while d.startswith(racine_temp + os.sep):
        os.chmod(d, os.stat(d).st_mode | 0o005)
        d = os.path.dirname(d)


def _cite(texte):
    return "'" + texte.replace("'", "'\\''") + "'"


def modifier(racine, chemin, octets=b"# modifie\n"):
    """Appends to a file of the root: size and checksums change."""
    with open(os.path.join(racine, chemin.lstrip("/")), "ab") as f:
        f.write(octets)


def supprimer(racine, chemin):
    os.remove(os.path.join(racine, chemin.lstrip("/")))


# ---------------------------------------------------------------- Debian

def construire_deb(dossier):
    _exiger("dpkg-deb")
    src = os.path.join(dossier, "deb-src")
    for chemin, contenu in CONTENUS.items():
        complet = os.path.join(src, chemin.lstrip("/"))
        os.makedirs(os.path.dirname(complet), exist_ok=True)
        with open(complet, "wb") as f:
            f.write(contenu)
        os.chmod(complet, 0o755 if chemin == PROGRAMME else 0o644)
    os.makedirs(os.path.join(src, "DEBIAN"), exist_ok=True)
    with open(os.path.join(src, "DEBIAN", "control"), "w") as f:
        f.write(f"Package: {NOM}\nVersion: 1.0-1\nArchitecture: all\n"
                "Maintainer: Essai <essai@example.org>\nDescription: paquet d'essai\n")
    with open(os.path.join(src, "DEBIAN", "conffiles"), "w") as f:
        f.write(CONFIGURATION + "\n")
    import hashlib
    with open(os.path.join(src, "DEBIAN", "md5sums"), "w") as f:
        for chemin, contenu in CONTENUS.items():
            if chemin != CONFIGURATION:  # dpkg-deb's own rule: no sums for conffiles
                f.write(f"{hashlib.md5(contenu).hexdigest()}  {chemin.lstrip('/')}\n")
    deb = os.path.join(dossier, f"{NOM}_1.0-1_all.deb")
    _lancer(["dpkg-deb", "--root-owner-group", "-b", src, deb])
    return deb


def installer_deb(racine, deb):
    """The real dpkg, on the root only: its status, lists and sums are dpkg's own."""
    _exiger("dpkg")
    admin = os.path.join(racine, "var/lib/dpkg")
    for d in ("info", "updates"):
        os.makedirs(os.path.join(admin, d), exist_ok=True)
    open(os.path.join(admin, "status"), "a").close()
    os.makedirs(os.path.join(racine, "var/log"), exist_ok=True)
    _lancer(["dpkg", f"--root={racine}", f"--log={racine}/var/log/dpkg.log", "--force-not-root",
             "--force-depends", "-i", deb],
            env={"PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C"})


def debsums_factice(outils, racine):
    _exiger("debsums")
    return _factice(outils, "debsums", f"exec {shutil.which('debsums')} --root={_cite(racine)} \"$@\"")


# ---------------------------------------------------------------- RPM

def construire_rpm(dossier):
    _exiger("rpmbuild")
    haut = os.path.join(dossier, "rpm-top")
    os.makedirs(haut, exist_ok=True)
    lignes = []
    for chemin, contenu in CONTENUS.items():
        lignes.append(f"mkdir -p %{{buildroot}}{os.path.dirname(chemin)}")
        lignes.append(f"printf '{_echappe(contenu)}' > %{{buildroot}}{chemin}")
    lignes.append(f"chmod 755 %{{buildroot}}{PROGRAMME}")
    recette = os.path.join(haut, f"{NOM}.recette")
    with open(recette, "w") as f:
        f.write(f"""Name: {NOM}
Version: 1.0
Release: 1
Summary: paquet d'essai
License: MIT
BuildArch: noarch
AutoReqProv: no
%description
paquet d'essai
%install
{chr(10).join(lignes)}
%files
{PROGRAMME}
%config(noreplace) {CONFIGURATION}
%doc {DOCUMENTATION}
""")
    # Debian's rpm keeps its database in ~/.rpmdb: a scratch one, so the home stays clean.
    _lancer(["rpmbuild", "--define", f"_topdir {haut}", "--define", f"_dbpath {haut}/db",
             "--define", "__os_install_post %{nil}", "-bb", recette])
    return os.path.join(haut, "RPMS", "noarch", f"{NOM}-1.0-1.noarch.rpm")


def installer_rpm(racine, paquet):
    """Into the root, with the database where Fedora keeps it."""
    _exiger("rpm")
    base = ["rpm", f"--root={racine}", "--dbpath=/var/lib/rpm"]
    os.makedirs(racine, exist_ok=True)
    _lancer(base + ["--initdb"])
    _lancer(base + ["-i", "--nodeps", "--noscripts", paquet])


def rpm_factice(outils, racine):
    _exiger("rpm")
    return _factice(outils, "rpm", f"exec {shutil.which('rpm')} --root={_cite(racine)} --dbpath=/var/lib/rpm \"$@\"")


# ---------------------------------------------------------------- pacman

def construire_pacman(dossier):
    """makepkg refuses root: as root, it runs as nobody in a folder of its own."""
    _exiger("makepkg", "fakeroot", "bsdtar")
    travail = os.path.join(dossier, "pacman-src")
    os.makedirs(travail, exist_ok=True)
    installs = []
    for chemin, contenu in CONTENUS.items():
        mode = "755" if chemin == PROGRAMME else "644"
        installs.append(f"  printf '{_echappe(contenu)}' | "
                        f"install -Dm{mode} /dev/stdin \"$pkgdir{chemin}\"")
    with open(os.path.join(travail, "PKGBUILD"), "w") as f:
        f.write(f"""pkgname={NOM}
pkgver=1.0
pkgrel=1
pkgdesc="paquet d'essai"
arch=('any')
license=('MIT')
backup=('{CONFIGURATION.lstrip("/")}')
package() {{
{chr(10).join(installs)}
}}
""")
    commande = ["makepkg", "--nodeps", "--noconfirm", "--nocheck"]
    env = {"PATH": "/usr/bin:/bin", "HOME": travail, "LC_ALL": "C",
           "PKGEXT": ".pkg.tar.gz", "SRCEXT": ".src.tar.gz"}
    if os.geteuid() == 0:
        _ouvrir_parents(travail)
        shutil.chown(travail, "nobody")
        for f in os.listdir(travail):
            shutil.chown(os.path.join(travail, f), "nobody")
        commande = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + commande
    _lancer(commande, cwd=travail, env=env)
    return os.path.join(travail, f"{NOM}-1.0-1-any.pkg.tar.gz")


def installer_pacman(racine, paquet):
    _exiger("pacman")
    base = os.path.join(racine, "var/lib/pacman")
    os.makedirs(base, exist_ok=True)
    if os.geteuid() != 0:
        # Under fakeroot the files would be the user's, and -Qkk would call every one
        # of them altered (owner mismatch): no sound fixture without root.
        raise Indisponible("pacman -U demande root pour donner leurs proprietaires aux fichiers")
    _lancer(["pacman", "-U", "--noconfirm", "--nodeps", "--nodeps", "-r", racine, "-b", base,
             "--cachedir", os.path.join(racine, "var/cache/pacman/pkg"),
             "--logfile", os.path.join(racine, "var/log/pacman.log"),
             "--gpgdir", os.path.join(racine, "etc/pacman.d/gnupg"),
             "--hookdir", os.path.join(racine, "etc/pacman.d/hooks"), paquet],
            env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"})


def pacman_factice(outils, racine):
    _exiger("pacman")
    base = os.path.join(racine, "var/lib/pacman")
    return _factice(outils, "pacman", f"exec {shutil.which('pacman')} -r {_cite(racine)} -b {_cite(base)} \"$@\"")


def locale_francaise(dossier):
    """A fr_FR.UTF-8 locale built outside the system: give LOCPATH=<result> and
    LANG=fr_FR.UTF-8 to see the translated messages of pacman."""
    _exiger("localedef")
    cible = os.path.join(dossier, "locales")
    os.makedirs(cible, exist_ok=True)
    r = subprocess.run(["localedef", "-i", "fr_FR", "-f", "UTF-8", os.path.join(cible, "fr_FR.UTF-8")],
                       capture_output=True, timeout=120)
    if not os.path.isdir(os.path.join(cible, "fr_FR.UTF-8")):
        raise Indisponible("localedef fr_FR : " + r.stderr.decode(errors="replace"))
    return cible


# ---------------------------------------------------------------- self-check

def _auto_controle():
    statut = 0
    with tempfile.TemporaryDirectory() as d:
        def sortie(commande, outils, env=None):
            e = dict(env or {}, PATH=outils + ":/usr/bin:/bin")
            e.setdefault("LC_ALL", "C")
            r = subprocess.run(commande, env=e, capture_output=True, timeout=120)
            return r.returncode, r.stdout.decode(), r.stderr.decode()

        familles = [("debian", construire_deb, installer_deb, debsums_factice),
                    ("rpm", construire_rpm, installer_rpm, rpm_factice),
                    ("pacman", construire_pacman, installer_pacman, pacman_factice)]
        for nom, construire, installer, factice in familles:
            racine, outils = os.path.join(d, nom, "racine"), os.path.join(d, nom, "outils")
            try:
                installer(racine, construire(os.path.join(d, nom)))
                factice(outils, racine)
            except Indisponible as e:
                print(f"{nom} : indisponible : {e}")
                statut = 77
                continue
            modifier(racine, PROGRAMME)
            modifier(racine, CONFIGURATION)
            supprimer(racine, DOCUMENTATION)
            prog, doc = racine + PROGRAMME, racine + DOCUMENTATION
            if nom == "debian":
                # changed files on stdout, missing ones only on stderr
                assert sortie(["debsums", "-c"], outils) == (
                    2, prog + "\n", f"debsums: missing file {doc} (from {NOM} package)\n")
                assert sortie(["debsums", "-ce"], outils)[:2] == (2, racine + CONFIGURATION + "\n")
            elif nom == "rpm":
                def sans_date(texte):
                    # T (mtime) shows only when the edit falls in another second than the build
                    return "".join(l[:7] + "." + l[8:] if not l.startswith("missing") else l
                                   for l in texte.splitlines(True))
                code, out, _ = sortie(["rpm", "-Va"], outils)
                assert (code, sans_date(out)) == (1, f"S.5......  c {CONFIGURATION}\nS.5......    {PROGRAMME}\n"
                                                     f"missing   d {DOCUMENTATION}\n"), out
                assert sans_date(sortie(["rpm", "-Va", "--noconfig"], outils)[1]) == (
                    f"S.5......    {PROGRAMME}\nmissing   d {DOCUMENTATION}\n")
            else:
                code, out, err = sortie(["pacman", "-Qkk"], outils)
                # an edited backup file is listed but not counted
                assert code == 1 and out.endswith(f"{NOM}: 9 total files, 2 altered files\n"), out
                assert f"backup file: {NOM}: {racine + CONFIGURATION} (MD5 checksum mismatch)" in out, out
                assert sortie(["pacman", "-Qkkq"], outils)[1] == f"{NOM} {prog}\n{NOM} {doc}\n"
                try:
                    fr = {"LOCPATH": locale_francaise(d), "LC_ALL": "fr_FR.UTF-8"}
                    out = sortie(["pacman", "-Qkk"], outils, fr)[1]
                    # a no-break space before the colon, as French typography wants
                    assert out.endswith(f"{NOM}\u00a0: 9 fichiers au total, 2 fichiers modifiés\n"), out
                except Indisponible as e:
                    print("locale francaise indisponible :", e)
            print(f"{nom} : ok")
    return statut


if __name__ == "__main__":
    raise SystemExit(_auto_controle())
