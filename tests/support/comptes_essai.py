"""Ordinary accounts made by the tests, as root.

Each name is a prefix of the test's own followed by the process id of the run that
made it, so that two runs at once never share an account. The account goes once the
test ends; one left behind by a run that died first (killed at its time-out) is
removed by the next run of the same test, once its maker is known to be gone.

useradd and userdel give up while another holds the accounts' lock, and userdel
while the account still runs a process: both are tried again for a while.
"""

import os
import pwd
import re
import signal
import subprocess
import time

# useradd: 1 and 10, the password or group file locked. userdel: the same, and 8,
# a process of the account still alive.
_VERROU = {1, 10}
_OCCUPE = 8
_ABSENT = 6


def _essayer(commande, encore, delai=15.0):
    fin = time.monotonic() + delai
    while True:
        code = subprocess.run(commande, capture_output=True).returncode
        if code not in encore or time.monotonic() > fin:
            return code
        time.sleep(0.2)


def _processus_du_compte(uid):
    for nom in os.listdir("/proc"):
        if not nom.isdigit():
            continue
        try:
            if os.stat(f"/proc/{nom}").st_uid == uid:
                yield int(nom)
        except OSError:
            continue


def _fabricant_vivant(pid, programme):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return programme.encode() in f.read()
    except OSError:
        return False


def supprimer(nom):
    """Removes the account, first ending what it still runs; true once it is gone."""
    try:
        uid = pwd.getpwnam(nom).pw_uid
    except KeyError:
        return True
    fin = time.monotonic() + 15
    while True:
        for pid in _processus_du_compte(uid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        code = _essayer(["userdel", nom], _VERROU)
        if code in (0, _ABSENT):
            return True
        if code != _OCCUPE or time.monotonic() > fin:
            return False
        time.sleep(0.2)


def balayer(prefixe, programme):
    """Removes the accounts `prefixe`<pid> whose maker, a run of `programme`, is gone."""
    for compte in pwd.getpwall():
        trouve = re.fullmatch(re.escape(prefixe) + r"([0-9]+)", compte.pw_name)
        if trouve and not _fabricant_vivant(int(trouve.group(1)), programme):
            supprimer(compte.pw_name)


class Compte:
    """An ordinary account without a home, for the length of a `with` block (or until
    fermer), named `prefixe` and this process's id."""

    def __init__(self, prefixe, programme):
        balayer(prefixe, programme)
        self.nom = f"{prefixe}{os.getpid()}"
        code = _essayer(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", self.nom], _VERROU)
        if code != 0:
            raise RuntimeError(f"useradd {self.nom} : statut {code}")
        self.uid = pwd.getpwnam(self.nom).pw_uid
        self.devant = ["setpriv", f"--reuid={self.nom}", f"--regid={self.nom}", "--clear-groups"]

    def fermer(self):
        if not supprimer(self.nom):
            raise RuntimeError(f"le compte d'essai {self.nom} n'a pas pu être supprimé")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.fermer()
