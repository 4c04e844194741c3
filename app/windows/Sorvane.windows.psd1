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

    # How long the last start took: Windows writes event 100 of this log once
    # the start has settled, often minutes after the desktop appeared; until
    # then the start is still under way. Most computers let only the
    # administrators and the Event Log Readers group read the log.
    # The same pass writes what delayed that start: a program started with
    # Windows (101), a driver (102), a service (103), each with how long it took.
    Demarrage = @{
        Journal = 'Microsoft-Windows-Diagnostics-Performance/Operational'; Id = 100; DelaiMesureS = 600
        Retards = @{ 101 = 'windows.R13.cause.programme'; 102 = 'windows.R13.cause.pilote'; 103 = 'windows.R13.cause.service' }
        FenetreRetardsS = 600
    }

    # Texts of what the Linux engine does not measure, or measures without a
    # way to fail.
    Textes = @{
        'windows.impossible'  = @{ fr = 'mesure impossible : {0}'; en = 'could not be measured: {0}' }
        'windows.fichiers'    = @{ fr = 'verification sans droits administrateur impossible'; en = 'cannot be checked without administrator rights' }
        'windows.cache'       = @{ fr = 'Nettoyage de disque'; en = 'Disk Cleanup' }
        'windows.duree_demarrage.mesure'       = @{ fr = "{0} s, dont {1} s avant l'affichage du bureau"; en = '{0} s, of which {1} s before the desktop appeared' }
        'windows.duree_demarrage.jusqu_bureau' = @{ fr = "{0} s jusqu'à l'affichage du bureau"; en = '{0} s to the desktop' }
        'windows.duree_demarrage.reservee'     = @{ fr = "dernier démarrage le {0} à {1} ; sa durée n'est lisible qu'avec les droits d'administrateur"; en = 'last started on {0} at {1}; how long it took can only be read with administrator rights' }
        'windows.duree_demarrage.non_mesure'   = @{ fr = "dernier démarrage le {0} à {1} ; Windows n'en a pas mesuré la durée"; en = 'last started on {0} at {1}; Windows did not measure how long it took' }
        'windows.duree_demarrage.inconnue'     = @{ fr = 'Windows ne donne pas la durée du démarrage sur cet ordinateur'; en = 'Windows does not give the start-up time on this computer' }
        'windows.R13.explication' = @{ fr = "Au dernier démarrage, Windows a mis {0} s à afficher le bureau, sans compter l'écran du fabricant de l'ordinateur."; en = "At the last start, Windows took {0} s to show the desktop, not counting the computer maker's screen." }
        'windows.R13.action'      = @{ fr = "Sorvane ne change rien au démarrage. Moins de programmes lancés avec Windows, c'est un démarrage plus court : désactivez ceux dont vous n'avez pas besoin dans le <<Gestionnaire des tâches>>, onglet « Démarrage », ou depuis l'application. Si le démarrage reste lent, l'Observateur d'événements (journal Diagnostics-Performance) nomme les pilotes et services qui l'ont retardé."; en = "Sorvane changes nothing in the start-up. Fewer programs started with Windows make a shorter start: switch off those you do not need in the <<Task Manager>>, « Startup » tab, or from the app. If the start stays slow, the Event Viewer (Diagnostics-Performance log) names the drivers and services that delayed it." }
        'windows.R13.cause'           = @{ fr = '« {0} » ({1} s), {2}'; en = '« {0} » ({1} s), {2}' }
        'windows.R13.cause.programme' = @{ fr = 'un programme lancé avec Windows'; en = 'a program started with Windows' }
        'windows.R13.cause.pilote'    = @{ fr = 'un pilote de périphérique'; en = 'a device driver' }
        'windows.R13.cause.service'   = @{ fr = 'un service de Windows'; en = 'a Windows service' }
        'windows.R14.ou'          = @{ fr = "Gestionnaire des tâches, onglet Processus, ou depuis l'application."; en = 'Task Manager, Processes tab, or from the app.' }
        'windows.R1.ou'           = @{ fr = "Ouvrez le Gestionnaire des tâches pour voir ce qui consomme."; en = 'Open the Task Manager to see what is using resources.' }
        'windows.R2.ou'           = @{ fr = 'Gestionnaire des tâches, colonne Mémoire.'; en = 'Task Manager, Memory column.' }
        'windows.R3.ou'           = @{ fr = 'Menu Démarrer > Marche/Arrêt > Redémarrer.'; en = 'Start menu > Power > Restart.' }
        'windows.R4.ou'           = @{ fr = "Paramètres > Système > Alimentation, ou depuis l'application."; en = 'Settings > System > Power, or from the app.' }
        'windows.R6.ou'           = @{ fr = 'Corbeille du Bureau, ou Nettoyage de disque.'; en = 'Recycle Bin on the desktop, or Disk Cleanup.' }
        'windows.R1.inconnu.action'   = @{ fr = 'Si vous ne reconnaissez pas ce nom ou ne vous en servez plus, fermez-le depuis le Gestionnaire des tâches.'; en = 'If you do not recognise this name or are done with it, close it from the Task Manager.' }
        'windows.R4.frequence.action' = @{ fr = "Vérifiez le mode d'alimentation (Paramètres > Système > Alimentation), et l'aération de l'appareil."; en = "Check the power mode (Settings > System > Power), and the device's ventilation." }
        'windows.R13.ou'          = @{ fr = "Gestionnaire des tâches > Démarrage, ou depuis l'application."; en = 'Task Manager > Startup, or from the app.' }
    }

    # Where a person acts on Windows, for the findings whose catalogue text
    # names a Linux tool (the system monitor, systemctl, the desktop's
    # settings): the Task Manager, the Start menu, Windows' settings.
    OuWindows = @{
        'R1-processus-bloque'    = 'windows.R14.ou'
        'R1-gros-consommateur'   = 'windows.R1.ou'
        'R2-memoire-saturee'     = 'windows.R2.ou'
        'R2-swap-actif'          = 'windows.R2.ou'
        'R2-compression-memoire' = 'windows.R2.ou'
        'R2-memoire-recuperee'   = 'windows.R2.ou'
        'R3-redemarrage-requis'  = 'windows.R3.ou'
        'R3-uptime-eleve'        = 'windows.R3.ou'
        'R4-frequence-basse'     = 'windows.R4.ou'
        'R6-disque-plein'        = 'windows.R6.ou'
        'R6-disque-limite'       = 'windows.R6.ou'
        'R8-demarrage-charge'    = 'windows.R13.ou'
    }

    # Windows shows the notifications of a registered program only: the one
    # that runs the watcher, Windows PowerShell, is registered everywhere.
    IdentifiantNotification = '{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\WindowsPowerShell\v1.0\powershell.exe'
}
