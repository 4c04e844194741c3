#!/usr/bin/env python3
"""/proc and home-folder fixtures in the forms real programs leave them.

- Chromium-family children (renderer, gpu-process, utility, zygote) rewrite their
  command line: /proc/<pid>/cmdline is ONE NUL-terminated argument holding the whole
  line joined with spaces — an argument may itself hold spaces
  ("--enable-crash-reporter=,built on Debian GNU/Linux 12 (bookworm)"). Only the main
  process keeps one argument per NUL. /proc/<pid>/exe still names the binary
  (captured from chromium 156 on Debian 12).
- Firefox ESR 153 does the same: the main process and its "forkserver" keep their
  arguments apart, every child the forkserver starts has one space-joined argument.
  Children are named by their role in /proc/<pid>/stat ("Web Content",
  "Isolated Web Co", "WebExtensions", "Privileged Cont", "file:// Content",
  "RDD Process", "Socket Process", "Utility Process"); exe is the firefox-esr binary.
- /proc/<pid>/smaps_rollup: Pss counts shared pages once over all processes.
- /proc/vmstat: pswpin/pswpout count pages swapped in/out since boot.
"""

import os
import threading

CHROMIUM = "/usr/lib/chromium/chromium"
CHROME = "/opt/google/chrome/chrome"
FIREFOX_ESR = "/usr/lib/firefox-esr/firefox-esr"


def _ecrire(racine, chemin, contenu):
    complet = os.path.join(racine, chemin.lstrip("/"))
    os.makedirs(os.path.dirname(complet), exist_ok=True)
    with open(complet, "wb") as f:
        f.write(contenu if isinstance(contenu, bytes) else contenu.encode())
    return complet


def smaps_rollup(rss_ko, pss_ko, anonyme_ko=None, echange_ko=0):
    """The kernel's layout: name padded to 16, value right-aligned on 8, " kB"."""
    anonyme_ko = pss_ko // 2 if anonyme_ko is None else anonyme_ko
    champs = [("Rss", rss_ko), ("Pss", pss_ko), ("Pss_Dirty", anonyme_ko), ("Pss_Anon", anonyme_ko),
              ("Pss_File", pss_ko - anonyme_ko), ("Pss_Shmem", 0), ("Shared_Clean", rss_ko - pss_ko),
              ("Shared_Dirty", 0), ("Private_Clean", pss_ko - anonyme_ko), ("Private_Dirty", anonyme_ko),
              ("Referenced", rss_ko), ("Anonymous", anonyme_ko), ("KSM", 0), ("LazyFree", 0),
              ("AnonHugePages", 0), ("ShmemPmdMapped", 0), ("FilePmdMapped", 0), ("Shared_Hugetlb", 0),
              ("Private_Hugetlb", 0), ("Swap", echange_ko), ("SwapPss", echange_ko), ("Locked", 0)]
    lignes = ["55d0c0a4e000-7ffd8e9f5000 ---p 00000000 00:00 0                          [rollup]"]
    lignes += [f"{nom + ':':<16}{valeur:>8} kB" for nom, valeur in champs]
    return "\n".join(lignes) + "\n"


def processus(racine, pid, nom, arguments, rss_ko, pss_ko=None, exe=None, parent=1):
    """/proc/<pid>: stat and comm (short name), cmdline (given as the bytes the kernel returns,
    or a list joined with NULs), status, smaps_rollup and the exe link."""
    nom_b = nom.encode()[:15]
    _ecrire(racine, f"/proc/{pid}/stat", b"%d (" % pid + nom_b + b") S %d %d %d 0 -1 4194560 120 0 3 0 "
            b"0 0 0 0 20 0 1 0 42 9000000 300\n" % (parent, pid, pid))
    _ecrire(racine, f"/proc/{pid}/comm", nom_b + b"\n")
    ligne = arguments if isinstance(arguments, bytes) else b"\0".join(a.encode() for a in arguments) + b"\0"
    _ecrire(racine, f"/proc/{pid}/cmdline", ligne)
    _ecrire(racine, f"/proc/{pid}/status", f"Name:\t{nom[:15]}\nState:\tS (sleeping)\nPid:\t{pid}\n"
                                           f"PPid:\t{parent}\nVmRSS:\t{rss_ko:>8} kB\nThreads:\t12\n")
    if pss_ko is not None:
        _ecrire(racine, f"/proc/{pid}/smaps_rollup", smaps_rollup(rss_ko, pss_ko))
    if exe:
        lien = os.path.join(racine, f"proc/{pid}/exe")
        os.symlink(exe, lien)  # absolute, as the kernel shows it: not followed in the root


def navigateur_chromium(racine, pid, programme=CHROMIUM, onglets=3, rss_ko=200000, pss_ko=80000):
    """A Chromium-family browser: the main process with its arguments apart, then the
    children with their line rewritten into one argument. Returns the pids."""
    nom = os.path.basename(programme)
    commun = (" --crashpad-handler-pid=0 --enable-crash-reporter=,built on Debian GNU/Linux 12 (bookworm)"
              " --change-stack-guard-on-fork=enable --lang=fr --num-raster-threads=2"
              " --field-trial-handle=3,i,15422212538436139060,3360667410311245047,262144")
    processus(racine, pid, nom, [programme, "--enable-gpu-rasterization", "--no-default-browser-check",
                                 "--disable-pings", "--media-router=0"], rss_ko, pss_ko, programme)
    enfants = [("zygote", " --type=zygote --no-zygote-sandbox"), ("zygote", " --type=zygote"),
               ("gpu", " --type=gpu-process --gpu-recent-crash-count=0"),
               ("reseau", " --type=utility --utility-sub-type=network.mojom.NetworkService --lang=fr")]
    enfants += [("page", f" --type=renderer --renderer-client-id={5 + i}") for i in range(onglets)]
    pids = [pid]
    for i, (_, suite) in enumerate(enfants, 1):
        ligne = (programme + suite + commun).encode() + b"\0"
        processus(racine, pid + i, nom, ligne, rss_ko, pss_ko, programme, parent=pid)
        pids.append(pid + i)
    return pids


def navigateur_firefox(racine, pid, programme=FIREFOX_ESR, onglets=2, rss_ko=300000, pss_ko=150000):
    """Firefox ESR as 153 runs: main process and forkserver with their arguments apart,
    the children started by the forkserver with one space-joined argument."""
    processus(racine, pid, "firefox-esr", [programme], rss_ko, pss_ko, programme)
    processus(racine, pid + 1, "forkserver", [programme, "-contentproc", "-ipcHandle", "0", "-signalPipe", "1",
                                              "-parentPid", str(pid), "-appDir", "/usr/lib/firefox-esr/browser",
                                              "1", "forkserver"], 20000, 5000, programme, parent=pid)
    roles = [("Socket Process", "socket"), ("Privileged Cont", "tab"), ("WebExtensions", "tab"),
             ("RDD Process", "rdd"), ("Utility Process", "utility")]
    roles += [("Isolated Web Co", "tab")] * onglets + [("Web Content", "tab")]
    pids = [pid, pid + 1]
    for i, (role, genre) in enumerate(roles, 2):
        ligne = (f"{programme} -contentproc -isForBrowser -prefsHandle 0:27189 -prefMapHandle 1:287198 "
                 f"-parentBuildID 20261202012535 -ipcHandle 5 -parentPid {pid} "
                 f"-greomni /usr/lib/firefox-esr/omni.ja -appDir /usr/lib/firefox-esr/browser {i} {genre}")
        processus(racine, pid + i, role, ligne.encode() + b"\0", rss_ko // 3, pss_ko // 3, programme,
                  parent=pid + 1)
        pids.append(pid + i)
    return pids


def vmstat(pswpin=0, pswpout=0):
    """/proc/vmstat built on this machine's own, with the swap counters given."""
    try:
        with open("/proc/vmstat") as f:
            lignes = f.read().splitlines()
    except OSError:
        lignes = ["nr_free_pages 1000000", "pgpgin 7142961", "pgpgout 7986576", "pswpin 0", "pswpout 0",
                  "pgmajfault 3506"]
    valeurs = {"pswpin": pswpin, "pswpout": pswpout}
    return "\n".join(f"{l.split()[0]} {valeurs[l.split()[0]]}" if l.split()[0] in valeurs else l
                     for l in lignes) + "\n"


def echange_pendant(racine, avant, apres, delai):
    """Writes /proc/vmstat with the counters `avant`, then `apres` after `delai` seconds,
    so that a reading before and after the sampling wait sees swap activity.
    Returns the timer (cancel it at the end)."""
    _ecrire(racine, "/proc/vmstat", vmstat(*avant))
    minuterie = threading.Timer(delai, lambda: _ecrire(racine, "/proc/vmstat", vmstat(*apres)))
    minuterie.start()
    return minuterie


# ---------------------------------------------------------------- home folder

def etat_local(maison, dossier=".config/chromium", etat=2):
    """The browser-wide Local State, where Chromium 1xx keeps the memory saver
    (performance_tuning.high_efficiency_mode.state: 0 off, 2 on; absent = never
    changed = off). Chromium writes it compact, on one line."""
    texte = ('{"autofill":{"ablation_seed":"V3UZ7UI1XF0="},"browser":{"enabled_labs_experiments":[]},'
             '"performance_tuning":{"high_efficiency_mode":{"state":%d}},'
             '"profile":{"info_cache":{"Default":{"name":"Personne 1"}},"last_used":"Default"}}' % etat)
    return _ecrire(maison, f"{dossier}/Local State", texte)


# Where each packaging keeps the profiles, from the home folder.
PROFILS = {
    "chromium": ".config/chromium",
    "google-chrome": ".config/google-chrome",
    "chromium (snap)": "snap/chromium/common/chromium",
    "chromium (flatpak)": ".var/app/org.chromium.Chromium/config/chromium",
    "google-chrome (flatpak)": ".var/app/com.google.Chrome/config/google-chrome",
    "firefox": ".mozilla/firefox",
    "firefox (snap)": "snap/firefox/common/.mozilla/firefox",
    "firefox (flatpak)": ".var/app/org.mozilla.firefox/.mozilla/firefox",
}


def dossiers_utilisateur(maison, bureau="Bureau"):
    """~/.config/user-dirs.dirs as xdg-user-dirs-update writes it in a French session."""
    noms = {"DESKTOP": bureau, "DOWNLOAD": "Téléchargements", "TEMPLATES": "Modèles", "PUBLICSHARE": "Public",
            "DOCUMENTS": "Documents", "MUSIC": "Musique", "PICTURES": "Images", "VIDEOS": "Vidéos"}
    texte = ("# This file is written by xdg-user-dirs-update\n"
             "# If you want to change or add directories, just edit the line you're\n"
             "# interested in. All local changes will be retained on the next run.\n"
             "# Format is XDG_xxx_DIR=\"$HOME/yyy\", where yyy is a shell-escaped\n"
             "# homedir-relative path, or XDG_xxx_DIR=\"/yyy\", where /yyy is an\n"
             "# absolute path. No other format is supported.\n"
             "# \n")
    texte += "".join(f'XDG_{cle}_DIR="$HOME/{valeur}"\n' for cle, valeur in noms.items())
    for valeur in noms.values():
        os.makedirs(os.path.join(maison, valeur), exist_ok=True)
    return _ecrire(maison, ".config/user-dirs.dirs", texte)


def _auto_controle():
    import json
    import tempfile
    with tempfile.TemporaryDirectory() as r:
        pids = navigateur_chromium(r, 2000, onglets=2)
        brut = open(os.path.join(r, f"proc/{pids[-1]}/cmdline"), "rb").read()
        assert brut.count(b"\0") == 1 and brut.endswith(b"\0") and b" --type=renderer " in brut, brut
        assert os.readlink(os.path.join(r, f"proc/{pids[-1]}/exe")) == CHROMIUM
        principal = open(os.path.join(r, f"proc/{pids[0]}/cmdline"), "rb").read()
        assert principal.split(b"\0")[0] == CHROMIUM.encode() and principal.count(b"\0") == 5
        ff = navigateur_firefox(r, 3000)
        assert b"(Isolated Web Co)" in open(os.path.join(r, f"proc/{ff[7]}/stat"), "rb").read()
        assert open(os.path.join(r, f"proc/{ff[7]}/cmdline"), "rb").read().count(b"\0") == 1
        rollup = open(os.path.join(r, f"proc/{pids[0]}/smaps_rollup")).read().splitlines()
        assert rollup[2] == "Pss:" + " " * 15 + "80000 kB", rollup[2]
        if os.path.exists("/proc/self/smaps_rollup"):
            # same columns as this kernel's own file: 16 + 8 + " kB"
            reel = open("/proc/self/smaps_rollup").read().splitlines()
            assert {len(l) for l in reel[1:]} == {len(l) for l in rollup[1:]} == {27}, reel
            assert [l.split(":")[0] for l in reel[1:3]] == [l.split(":")[0] for l in rollup[1:3]], reel
        m = echange_pendant(r, (100, 200), (180, 900), 0.1)
        m.join()
        assert "pswpout 900\n" in open(os.path.join(r, "proc/vmstat")).read()
    with tempfile.TemporaryDirectory() as maison:
        chemin = etat_local(maison)
        assert json.load(open(chemin))["performance_tuning"]["high_efficiency_mode"]["state"] == 2
        dossiers_utilisateur(maison)
        assert 'XDG_DESKTOP_DIR="$HOME/Bureau"\n' in open(os.path.join(maison, ".config/user-dirs.dirs")).read()
    print("processus : ok")
    return 0


if __name__ == "__main__":
    raise SystemExit(_auto_controle())
