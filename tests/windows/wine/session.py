"""One Windows computer under Wine for the tests: a private prefix with its own
home, no drive reaching the machine's folders, the application installed in
C:\\Program Files\\Sorvane, the tests' stand-in for powershell.exe in place of
Wine's, a private Xvfb screen, and an ordinary account to run it all when the
tests run as root.
"""

import json
import os
import pathlib
import pwd
import re
import shutil
import subprocess
import tempfile
import time

RACINE = pathlib.Path(__file__).resolve().parents[3]
FIXTURE = RACINE / "tests/engine/bout_en_bout/attendus/portable-fr.json"
# The fixture's placeholders stand for what changes from one machine to the next.
VALEURS_FIXTURE = {'"<HOTE>"': '"PC-SALON"', "<HOTE>": "PC-SALON", "<COEURS>": "4", "<AGE>": "6",
                   "<ADMIN>": "false", "<DATE>": "2027-01-03T21:00:00", "<GO>": "12.5", "<PCT>": "40.0"}
APPLICATION = r"C:\Program Files\Sorvane\sorvane_app.exe"
COMPTE = "nobody"


def wine64() -> str:
    return shutil.which("wine64") or "/usr/lib/wine/wine64"


def wineserver() -> str:
    return shutil.which("wineserver") or "/usr/lib/wine/wineserver"


class Ordinateur:
    """A Windows computer of its own: prefix, home and screen, removed on exit."""

    def __init__(self, livre: pathlib.Path, substitut: pathlib.Path, nom: str):
        self.livre = livre
        self.racine = pathlib.Path(tempfile.mkdtemp(prefix=f"sorvane-wine-{nom}-"))
        self.racine.chmod(0o755)
        self.home = self.racine / "home"
        self.prefixe = self.racine / "prefixe"
        self.home.mkdir()
        self.journal = self.racine / "application.log"
        self.compte = pwd.getpwnam(COMPTE) if os.geteuid() == 0 else None
        self.xvfb = None
        self.ecran = ""
        self.application = None
        try:
            self._demarrer_ecran()
            self._preparer_prefixe(substitut)
        except BaseException:
            # No with-block will close what was half made.
            self.fermer()
            raise

    # -- the machine -------------------------------------------------------

    def environnement(self) -> dict:
        env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "QT_", "LC_", "LANG"))}
        env.update(WINEPREFIX=str(self.prefixe), HOME=str(self.home), DISPLAY=self.ecran, WINEDEBUG="-all",
                   USER=COMPTE if self.compte else env.get("USER", "utilisateur"),
                   # No Mono nor Gecko to offer, no menu entries on the machine, and
                   # the stand-in rather than Wine's own powershell.exe.
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;powershell.exe=n",
                   QT_FORCE_STDERR_LOGGING="1", LANG="C.UTF-8")
        return env

    def _commande(self, arguments: list) -> list:
        if self.compte is None:
            return arguments
        return ["setpriv", f"--reuid={self.compte.pw_uid}", f"--regid={self.compte.pw_gid}", "--clear-groups",
                "--"] + arguments

    def wine(self, *arguments: str, attendre: bool = True, delai: float = 120, **options):
        commande = self._commande([wine64(), *arguments])
        # Drive C is the only one: a working folder outside it has no Windows name.
        options.setdefault("cwd", self.prefixe / "drive_c" if (self.prefixe / "drive_c").is_dir() else self.racine)
        if not attendre:
            # A file rather than a pipe: nobody reads the program while it runs.
            with open(self.journal, "ab") as journal:
                return subprocess.Popen(commande, env=self.environnement(),
                                        stdout=journal, stderr=subprocess.STDOUT, **options)
        return subprocess.run(commande, env=self.environnement(), capture_output=True,
                              text=True, timeout=delai, **options)

    def reg(self, *arguments: str) -> str:
        fait = self.wine("reg", *arguments)
        return fait.stdout

    def _donner(self, chemin: pathlib.Path):
        if self.compte is not None:
            subprocess.run(["chown", "-R", f"{self.compte.pw_uid}:{self.compte.pw_gid}", str(chemin)], check=True)

    def _demarrer_ecran(self):
        lecture, ecriture = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(ecriture,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ecriture)
        with os.fdopen(lecture) as f:
            self.ecran = ":" + f.readline().strip()

    def _preparer_prefixe(self, substitut: pathlib.Path):
        self._donner(self.racine)
        self.wine("wineboot", "--init", delai=300)
        self.attendre_fin_wine()
        dosdevices = self.prefixe / "dosdevices"
        for lien in dosdevices.iterdir():
            if lien.name != "c:":
                lien.unlink()
        utilisateurs = self.prefixe / "drive_c" / "users"
        for dossier in utilisateurs.glob("*/*"):
            # Desktop, Documents... lead to the Linux home: each becomes a folder of its own.
            if dossier.is_symlink():
                dossier.unlink()
                dossier.mkdir()
        programmes = self.prefixe / "drive_c" / "Program Files" / "Sorvane"
        shutil.copytree(self.livre, programmes)
        systeme = self.prefixe / "drive_c" / "windows" / "system32"
        shutil.copy(substitut / "powershell.exe", systeme / "powershell.exe")
        texte = FIXTURE.read_text(encoding="utf-8")
        for marque, valeur in VALEURS_FIXTURE.items():
            texte = texte.replace(marque, valeur)
        json.loads(texte)
        (systeme / "rapport.json").write_text(texte, encoding="utf-8")
        (systeme / "rapport.txt").write_text("Rapport de l'analyse\r\n", encoding="utf-8")
        self._donner(self.racine)
        # A crash ends the program at once, with no dialog waiting for a click.
        self.reg("add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f")

    def chemin(self, windows: str) -> pathlib.Path:
        """The Linux path of a path on drive C."""
        assert windows[:3].upper() == "C:\\", windows
        return self.prefixe / "drive_c" / windows[3:].replace("\\", "/")

    def profil(self) -> pathlib.Path:
        dossiers = [d for d in (self.prefixe / "drive_c" / "users").iterdir() if d.name != "Public"]
        assert len(dossiers) == 1, dossiers
        return dossiers[0]

    def appels_powershell(self) -> list:
        appels = self.prefixe / "drive_c" / "windows" / "system32" / "appels.txt"
        if not appels.exists():
            return []
        return [ligne.split("\x1f")[:-1] for ligne in appels.read_text(encoding="utf-8").splitlines()]

    # -- the application ---------------------------------------------------

    def lancer(self):
        self.application = self.wine(APPLICATION, attendre=False)
        return self.application

    def fenetres(self, nom: str) -> list:
        fait = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", nom], capture_output=True, text=True,
                              env={**os.environ, "DISPLAY": self.ecran})
        return fait.stdout.split()

    def attendre_fenetre(self, nom: str, delai: float = 60) -> str:
        fin = time.monotonic() + delai
        while time.monotonic() < fin:
            if self.application is not None and self.application.poll() is not None:
                raise AssertionError(f"l'application s'est arrêtée (code {self.application.returncode}) "
                                     f"avant la fenêtre « {nom} » :\n{self.sortie()}")
            trouvees = self.fenetres(nom)
            if trouvees:
                return trouvees[-1]
            time.sleep(0.3)
        raise AssertionError(f"pas de fenêtre « {nom} » après {delai} s")

    def attendre_disparition(self, nom: str, delai: float = 30):
        fin = time.monotonic() + delai
        while time.monotonic() < fin and self.fenetres(nom):
            time.sleep(0.3)
        assert not self.fenetres(nom), f"la fenêtre « {nom} » est restée ouverte"

    def touches(self, *touches: str, pause: float = 0.15):
        for touche in touches:
            subprocess.run(["xdotool", "key", "--clearmodifiers", touche], check=True,
                           env={**os.environ, "DISPLAY": self.ecran})
            time.sleep(pause)

    def texte_boite(self, attendu: str, delai: float = 10) -> str:
        """The text of the message box in front, as Windows copies it with
        Ctrl+C (title, text, details, buttons), read back from the screen's
        clipboard, which Wine shares with the X server: once it holds
        `attendu`, or what it holds when the time is up (an earlier box's text,
        or nothing)."""
        env = {**os.environ, "DISPLAY": self.ecran}
        fin = time.monotonic() + delai
        while True:
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+c"], check=True, env=env)
            time.sleep(0.5)
            lu = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-target", "UTF8_STRING"],
                                capture_output=True, env=env, timeout=10)
            texte = lu.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n")
            if attendu in texte or time.monotonic() > fin:
                return texte

    def capture(self, fichier: pathlib.Path):
        fichier.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", str(fichier)], check=True,
                       env={**os.environ, "DISPLAY": self.ecran})

    def zones_de_couleur(self, couleur: str, largeur_min: int = 40, hauteur_min: int = 20) -> list:
        """The solid rectangles of one colour on screen, top to bottom, as
        (left, top, right, bottom): a fix button is found by its colour, which
        no gradient or shadow gives over that many pixels in a row."""
        brut = subprocess.run(["convert", "x:root", "-depth", "8", "ppm:-"], capture_output=True, check=True,
                              env={**os.environ, "DISPLAY": self.ecran}).stdout
        entete = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", brut)
        largeur, hauteur = int(entete.group(1)), int(entete.group(2))
        pixels = brut[entete.end():]
        motif = bytes.fromhex(couleur.lstrip("#")) * largeur_min
        lignes = {}
        for y in range(hauteur):
            debut_ligne = y * largeur * 3
            fin_ligne = debut_ligne + largeur * 3
            i = pixels.find(motif, debut_ligne, fin_ligne)
            while i >= 0 and (i - debut_ligne) % 3:
                i = pixels.find(motif, i + 1, fin_ligne)
            if i >= 0:
                lignes[y] = (i - debut_ligne) // 3
        zones = []
        for y in sorted(lignes):
            # The rows through a button's label break its colour, or start it
            # further right: a few of them do not split the button in two.
            if zones and zones[-1][3] >= y - 12:
                g, h, d, _ = zones[-1]
                zones[-1] = (g, h, d, y)
            else:
                zones.append((lignes[y], y, lignes[y] + largeur_min, y))
        # A zone cut by the screen's edge, or too thin for a whole button, may
        # be a button half hidden by its scrolled area: a click there scrolls
        # it into view rather than pressing it.
        return [z for z in zones if z[3] - z[1] + 1 >= hauteur_min and z[3] < hauteur - 30]

    def cliquer(self, x: int, y: int):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                       env={**os.environ, "DISPLAY": self.ecran})
        time.sleep(0.3)

    def defiler(self, point: tuple, crans: int):
        for _ in range(crans):
            subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "5"], check=True,
                           env={**os.environ, "DISPLAY": self.ecran})
            time.sleep(0.2)
        time.sleep(0.5)

    def cliquer_couleur(self, couleur: str, rang: int = 0, defiler: tuple = None, contour: bool = False):
        """Clicks the solid zone of that colour, or just inside the outline of
        that colour; `defiler`, a point of a scrolled area, is where the wheel
        turns until the zone shows."""
        def chercher():
            if not contour:
                return self.zones_de_couleur(couleur)
            # The outline's top and bottom edges, both on screen.
            bords = self.zones_de_couleur(couleur, 100, 1)
            return [(g, h, d, b2) for (g, h, d, _), (g2, _h, _d, b2) in zip(bords, bords[1:])
                    if abs(g - g2) < 6 and 16 <= b2 - h <= 70]
        zones = chercher()
        for _ in range(12 if defiler else 0):
            if len(zones) > rang:
                break
            self.defiler(defiler, 2)
            zones = chercher()
        assert len(zones) > rang, f"aucun bouton de couleur {couleur} à l'écran ({zones})"
        g, h, d, b = zones[rang]
        self.cliquer(g + 10, (h + b) // 2)

    def sortie(self) -> str:
        if not self.journal.exists():
            return ""
        return self.journal.read_text(encoding="utf-8", errors="replace")[-6000:]

    def arreter_application(self):
        subprocess.run(self._commande([wineserver(), "-k"]), env=self.environnement(), capture_output=True)
        if self.application is not None:
            try:
                self.application.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.application.kill()
                self.application.wait()
        self.application = None

    def attendre_fin_wine(self):
        subprocess.run(self._commande([wineserver(), "-w"]), env=self.environnement(), capture_output=True,
                       timeout=120)

    def fermer(self):
        self.arreter_application()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None
        shutil.rmtree(self.racine, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.fermer()
