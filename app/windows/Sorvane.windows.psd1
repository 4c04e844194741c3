# What only Windows needs to know, read by Sorvane.ps1 and Surveillance.ps1.
# The engine's texts, treatments and thresholds are not here: they come from
# Sorvane.catalogue.json, written at build time from the engine itself.
@{
    # Parts of Windows that should never keep the processor busy for long, each
    # of which Windows starts again by itself once closed. Names as
    # Get-Process gives them, letter case included.
    Composants = @(
        @{ Nom = 'dwm'; fr = 'Gestionnaire de fenetres du bureau'; en = 'Desktop Window Manager' }
        @{ Nom = 'explorer'; fr = 'Explorateur (bureau et barre des taches)'; en = 'File Explorer (desktop and taskbar)' }
        @{ Nom = 'SearchIndexer'; fr = 'Indexation des fichiers (Windows Search)'; en = 'File indexing (Windows Search)' }
        @{ Nom = 'SearchHost'; fr = 'Recherche du menu Demarrer'; en = 'Start menu search' }
        @{ Nom = 'SearchApp'; fr = 'Recherche du menu Demarrer'; en = 'Start menu search' }
        @{ Nom = 'ShellExperienceHost'; fr = 'Interface de la barre des taches'; en = 'Taskbar interface' }
        @{ Nom = 'StartMenuExperienceHost'; fr = 'Menu Demarrer'; en = 'Start menu' }
        @{ Nom = 'RuntimeBroker'; fr = 'Autorisations des applications'; en = 'App permissions broker' }
        @{ Nom = 'TextInputHost'; fr = 'Saisie de texte'; en = 'Text input' }
        @{ Nom = 'ctfmon'; fr = 'Saisie clavier'; en = 'Keyboard input' }
    )

    # Temporary activities that keep the processor busy for good reason:
    # updates, virus scans, disk checks, indexing of new files.
    Temporaires = @(
        'TiWorker', 'TrustedInstaller', 'wuauclt', 'MoUsoCoreWorker', 'UsoClient',
        'MsMpEng', 'MpCmdRun', 'NisSrv', 'mrt', 'msiexec', 'dismhost', 'CompatTelRunner',
        'defrag', 'chkdsk', 'SearchProtocolHost', 'SearchFilterHost'
    )

    # Where each browser keeps its settings, under the user's local or roaming
    # application data folder. Firefox keeps one prefs.js per profile.
    Profils = @{
        chrome   = @{ Base = 'LOCALAPPDATA'; Dossier = 'Google\Chrome\User Data' }
        chromium = @{ Base = 'LOCALAPPDATA'; Dossier = 'Chromium\User Data' }
        msedge   = @{ Base = 'LOCALAPPDATA'; Dossier = 'Microsoft\Edge\User Data' }
        brave    = @{ Base = 'LOCALAPPDATA'; Dossier = 'BraveSoftware\Brave-Browser\User Data' }
        vivaldi  = @{ Base = 'LOCALAPPDATA'; Dossier = 'Vivaldi\User Data' }
        opera    = @{ Base = 'APPDATA'; Dossier = 'Opera Software\Opera Stable' }
        firefox  = @{ Base = 'APPDATA'; Dossier = 'Mozilla\Firefox\Profiles' }
    }

    # A settings file larger than this is not read: it cannot be a real one.
    TailleMaxReglages = 16777216

    # Keys that Windows leaves while an installed update waits for a restart.
    ClesRedemarrage = @(
        'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Component Based Servicing\RebootPending'
        'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\RebootRequired'
    )

    # The programs started at login, as the application's startup window lists
    # them: the Run keys of the user and of the machine, both switched on and
    # off in the user's StartupApproved key, off when its value's first byte
    # is 3.
    CleRun = 'SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
    CleApprobation = 'SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
    OctetDesactive = 3

    # Events of the System log. Two events of one crash (a restart without
    # shutdown and the note of it at the next start) lie within this many
    # seconds and count once.
    FenetrePlantageS = 600
    Bridage = @{ Source = 'Microsoft-Windows-Kernel-Processor-Power'; Ids = @(37) }
    Plantages = @(
        @{ Source = 'Microsoft-Windows-Kernel-Power'; Id = 41 }
        @{ Source = 'EventLog'; Id = 6008 }
    )

    # Texts of what the Linux engine does not measure, or measures without a
    # way to fail.
    Textes = @{
        'windows.impossible'  = @{ fr = 'mesure impossible : {0}'; en = 'could not be measured: {0}' }
        'windows.fichiers'    = @{ fr = 'verification sans droits administrateur impossible'; en = 'cannot be checked without administrator rights' }
        'windows.cache'       = @{ fr = 'Nettoyage de disque'; en = 'Disk Cleanup' }
    }

    # Windows shows the notifications of a registered program only: the one
    # that runs the watcher, Windows PowerShell, is registered everywhere.
    IdentifiantNotification = '{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\WindowsPowerShell\v1.0\powershell.exe'
}
