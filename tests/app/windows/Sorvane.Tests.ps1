# Sorvane.ps1 on simulated Windows machines: every reading of the system is
# replaced (machine_simulee.ps1), everything else is the script's own. Its
# documents are held against what the Linux engine concludes from the same
# readings (reference_linux), its progress lines against the Linux engine's.

BeforeDiscovery {
    $script:CAS_DOCUMENTS = foreach ($s in 'saine', 'usee') { foreach ($l in 'fr', 'en') { @{ Situation = $s; Langue = $l } } }
}

BeforeAll {
    $script:DOSSIER = $env:SORVANE_DOSSIER_APPLICATION
    $script:SCRIPT = Join-Path $DOSSIER 'Sorvane.ps1'
    $script:REFERENCE = $env:SORVANE_REFERENCE_LINUX
    $script:SITUATIONS = Join-Path $PSScriptRoot 'situations'
    . $SCRIPT
    . (Join-Path $PSScriptRoot 'machine_simulee.ps1')
    Lire-Donnees $DOSSIER

    function Simuler {
        param([string]$Situation)
        Charger-Situation (Join-Path $SITUATIONS ($Situation + '.json'))
        foreach ($lecture in $LECTURES_SIMULEES.Keys) { Mock -CommandName $lecture -MockWith $LECTURES_SIMULEES[$lecture] }
        Mock Ecrire-Sortie { }
        Mock Ecrire-Erreur { }
    }

    # One whole run into a fresh folder: the document, its text and their paths.
    function Analyser-Simule {
        param([string]$Langue)
        $sortie = Join-Path $TestDrive ([guid]::NewGuid().ToString())
        Invoke-Sorvane -SansPause -DossierSortie $sortie -Langue $Langue -DossierScript $DOSSIER | Should -Be 0
        $json = @(Get-ChildItem -LiteralPath $sortie -Filter 'Diagnostic-*.json')
        $json.Count | Should -Be 1
        $texte = [System.IO.File]::ReadAllText($json[0].FullName)
        return @{ Chemin = $json[0].FullName; Texte = $texte; Document = ($texte | ConvertFrom-Json) }
    }

    function Reference-Linux {
        param([string]$Situation, [string]$Langue)
        $sortie = & $REFERENCE (Join-Path $SITUATIONS ($Situation + '.json')) $Langue
        $LASTEXITCODE | Should -Be 0
        return ($sortie -join "`n") | ConvertFrom-Json
    }

    # The check keys under which the Windows engine writes two of the lines.
    $script:CLES_WINDOWS = @{ redemarrage = 'redemarrages'; paquets = 'fichiers' }
    # Findings whose values come from what only Windows measures.
    $script:ECARTS = @{
        'R6-disque-plein' = @('Action', 'Ou')  # Windows' cleaning tool, not a package cache
        'R6-disque-sante' = @('Explication')  # the drive's own status word, not SMART FAILED
        # Windows times its start to the desktop in its own records, and is acted on in its own tools.
        'R13-demarrage-lent' = @('Explication', 'Action', 'Ou')
        'R14-application-gourmande' = @('Ou')   # the Task Manager, not a Linux system monitor
        # Where to act: Windows' own tools, never a Linux system monitor, systemctl or desktop settings.
        'R1-gros-consommateur' = @('Action', 'Ou')
        'R2-memoire-saturee' = @('Ou')
        'R2-swap-actif' = @('Ou')
        'R2-compression-memoire' = @('Ou')
        'R2-memoire-recuperee' = @('Ou')
        'R3-redemarrage-requis' = @('Ou')
        'R3-uptime-eleve' = @('Ou')
        'R4-frequence-basse' = @('Action', 'Ou')
        'R6-disque-limite' = @('Ou')
        'R8-demarrage-charge' = @('Ou')
    }
    # R1 judges Windows' own components and temporary activities, which Linux does not know.
    $script:PROPRES_WINDOWS = @('R1-processus-bloque', 'R1-activite-normale')
}

Describe 'Le document de <Situation> en <Langue>' -ForEach $CAS_DOCUMENTS {
    BeforeAll {
        Simuler $Situation
        $script:R = Analyser-Simule $Langue
        $script:REF = Reference-Linux $Situation $Langue
    }

    It 'a la disposition du moteur Linux, octet pour octet' {
        $reecrit = (& $REFERENCE --reformater $R.Chemin) -join "`n"
        $R.Texte | Should -BeExactly $reecrit
        [System.IO.File]::ReadAllBytes($R.Chemin)[0] | Should -Not -Be 0xEF
    }

    It 'a ses membres dans l''ordre' {
        $R.Document.PSObject.Properties.Name | Should -Be @('Machine', 'Mesures', 'Applications', 'Systeme', 'Constats', 'Controles', 'Produit', 'Traitement', 'Score')
        foreach ($a in @($R.Document.Applications)) {
            $a.PSObject.Properties.Name | Should -Be @('Nom', 'Id', 'Unite', 'PID', 'Processus', 'NbProcessus', 'PctUnCoeur', 'MemoireGo', 'Icone', 'Onglets', 'Pids')
        }
        $R.Document.Machine.PSObject.Properties.Name | Should -Be @('NomPC', 'Fabricant', 'Modele', 'EstPortable', 'Processeur', 'NbCoeurs', 'RamTotaleGo', 'AgeMachineAns', 'Windows', 'VersionOS', 'DernierBoot', 'UptimeJours', 'Administrateur', 'DateAnalyse')
        $R.Document.Systeme.PSObject.Properties.Name | Should -Be @('RamLibreGo', 'PctRamLibre', 'RedemarrageRequis', 'Bridages14j', 'Plantages30j', 'DisqueLibrePct', 'DisqueLibreGo', 'UsureBatterie', 'NbDemarrage', 'ChargeTotalePct', 'EtatPaquets', 'PaquetsAlteres')
    }

    It 'tire les memes constats que le moteur Linux, champ par champ' {
        $windows = @($R.Document.Constats | Where-Object { $PROPRES_WINDOWS -notcontains $_.Regle })
        $linux = @($REF.Constats | Where-Object { $PROPRES_WINDOWS -notcontains $_.Regle })
        ($windows | ForEach-Object { $_.Regle }) | Should -Be ($linux | ForEach-Object { $_.Regle })
        for ($i = 0; $i -lt $linux.Count; $i++) {
            foreach ($champ in 'Gravite', 'Regle', 'Titre', 'Explication', 'Action', 'Ou', 'Reparation', 'Cible', 'Confirmation') {
                if ($ECARTS[$linux[$i].Regle] -contains $champ) { continue }
                $windows[$i].$champ | Should -BeExactly $linux[$i].$champ -Because "$($linux[$i].Regle).$champ"
            }
        }
    }

    It 'dresse les memes lignes de bilan que le moteur Linux' {
        foreach ($ligne in $REF.Controles) {
            $cle = $ligne.Cle
            if ($CLES_WINDOWS.ContainsKey($cle)) { $cle = $CLES_WINDOWS[$cle] }
            # Integrity of system files cannot be read without the administrator.
            if ($cle -eq 'fichiers') { continue }
            # Waiting time comes from the Linux kernel's stall counters: Windows has no such line.
            if ($cle -eq 'attente') { continue }
            $windows = @($R.Document.Controles | Where-Object { $_.Cle -eq $cle })
            $windows.Count | Should -Be 1 -Because $cle
            $windows[0].Point | Should -BeExactly $ligne.Point -Because $cle
            $windows[0].Etat | Should -BeExactly $ligne.Etat -Because $cle
            # The start-up is told from Windows' records, up to the desktop rather than the login screen.
            if ($cle -eq 'duree_demarrage') { continue }
            $windows[0].Mesure | Should -BeExactly $ligne.Mesure -Because $cle
        }
        @($R.Document.Controles).Count | Should -Be @($REF.Controles | Where-Object { $_.Cle -ne 'attente' }).Count
        $fichiers = $R.Document.Controles | Where-Object { $_.Cle -eq 'fichiers' }
        $fichiers.Etat | Should -Be 'NON EVALUE'
    }

    It 'regroupe les memes applications que le moteur Linux' {
        $windows = @($R.Document.Applications)
        $windows.Count | Should -Be @($REF.Applications).Count
        for ($i = 0; $i -lt $windows.Count; $i++) {
            foreach ($champ in 'Nom', 'Id', 'PID', 'Processus', 'NbProcessus', 'PctUnCoeur', 'MemoireGo') {
                $windows[$i].$champ | Should -BeExactly $REF.Applications[$i].$champ -Because "$($REF.Applications[$i].Id).$champ"
            }
        }
    }

    It 'compte les traitements et le score de ses constats' {
        $c = @($R.Document.Constats)
        $R.Document.Score.Problemes | Should -Be @($c | Where-Object { $_.Gravite -eq 3 }).Count
        $R.Document.Score.Vigilances | Should -Be @($c | Where-Object { $_.Gravite -eq 2 }).Count
        $R.Document.Traitement.Auto | Should -Be @($c | Where-Object { $_.Reparation -eq 'AUTO' }).Count
        $R.Document.Traitement.NonDefinie | Should -Be 0
    }

    It 'ecrit le rapport texte que le moteur Linux ecrirait du meme document' {
        $txt = [System.IO.Path]::ChangeExtension($R.Chemin, '.txt')
        $windows = [System.IO.File]::ReadAllText($txt) -split "`n"
        $linux = ((& $REFERENCE --texte $R.Chemin $Langue) -join "`n") -split "`n"
        # Line 3 dates the report to the minute.
        $windows[2] | Should -Match '^  Analyse du \d\d/\d\d/\d{4} a \d\d:\d\d$'
        $windows[2] = $linux[2]
        $windows | Should -Be $linux
    }
}

Describe 'La machine usee' {
    BeforeAll {
        Simuler 'usee'
        $script:D = (Analyser-Simule 'fr').Document
    }

    It 'mesure ce que ses lectures disent' {
        $D.Machine.NomPC | Should -Be 'ATELIER-07'
        $D.Machine.EstPortable | Should -BeTrue
        $D.Machine.RamTotaleGo | Should -Be 8.0
        $D.Machine.UptimeJours | Should -Be 12.5
        $D.Systeme.Bridages14j | Should -Be 6
        $D.Systeme.Plantages30j | Should -Be 4
        $D.Systeme.UsureBatterie | Should -Be 56
        $D.Systeme.NbDemarrage | Should -Be 9
        $D.Systeme.DisqueLibrePct | Should -Be 5
        $D.Systeme.RedemarrageRequis | Should -BeTrue
        $D.Systeme.EtatPaquets | Should -Be 'non_evalue'
        $D.Mesures[0].Nom | Should -Be 'GameHelper'
        $D.Mesures[0].PID | Should -Be 7001
        @($D.Mesures).Count | Should -Be 10
    }

    It 'dit quelle application occupe la machine, a travers combien de processus' {
        $r14 = @($D.Constats | Where-Object { $_.Regle -eq 'R14-application-gourmande' })
        # GameHelper, which R1 named, is not told again; Discord's six processes at 45.0 % together are.
        @($r14 | ForEach-Object { ($_.Technique -split ' ')[0] }) | Should -Be @('Discord', 'chrome')
        $r14[0].Technique | Should -BeExactly 'Discord (PID 8100) : 45.0% d''un coeur, 0.78 Go, 6 processus'
        $r14[0].Explication | Should -BeExactly (T 'R14.explication' @('Discord', 45.0, 0.78, 6))
        $r14[0].Ou | Should -BeExactly (T 'windows.R14.ou')
        $chrome = @($D.Applications | Where-Object { $_.Id -eq 'chrome.exe' })[0]
        $chrome.Nom | Should -Be 'Google Chrome'
        $chrome.Onglets | Should -Be 3
        # Every process of it by number, the main one among them.
        @($chrome.Pids).Count | Should -Be $chrome.NbProcessus
        @($chrome.Pids) | Should -Contain $chrome.PID
        $chrome.Icone | Should -BeExactly 'C:\Program Files\Google\Chrome\Application\chrome.exe'
        @($D.Applications | Where-Object { $_.Id -eq 'GameHelper.exe' })[0].Nom | Should -BeExactly 'GameHelper.exe'
        @($D.Applications | Where-Object { $_.Id -eq 'firefox.exe' })[0].Onglets | Should -BeNullOrEmpty
    }

    It 'dit ou agir avec les outils de Windows, jamais ceux de Linux' {
        $attendus = @{
            'R1-gros-consommateur' = 'Ouvrez le Gestionnaire des tâches pour voir ce qui consomme.'
            'R2-memoire-saturee'   = 'Gestionnaire des tâches, colonne Mémoire.'
            'R2-swap-actif'        = 'Gestionnaire des tâches, colonne Mémoire.'
        }
        foreach ($regle in $attendus.Keys) {
            $c = @($D.Constats | Where-Object { $_.Regle -eq $regle })
            $c.Count | Should -BeGreaterThan 0 -Because $regle
            foreach ($constat in $c) { $constat.Ou | Should -BeExactly $attendus[$regle] -Because $regle }
        }
        $linux = 'moniteur|system monitor|systemctl|powerprofilesctl|environnement de bureau|desktop''s power|Gestionnaire de fichiers|File manager|Applications au demarrage|Startup Applications|Menu de session|Session menu'
        foreach ($document in $D, (Analyser-Simule 'en').Document) {
            foreach ($constat in $document.Constats) {
                $constat.Ou | Should -Not -Match $linux -Because $constat.Regle
                $constat.Action | Should -Not -Match $linux -Because $constat.Regle
            }
        }
        $script:LANGUE = 'fr'
    }

    It 'juge le dernier demarrage sur le temps jusqu''au bureau' {
        $r13 = @($D.Constats | Where-Object { $_.Regle -eq 'R13-demarrage-lent' })
        $r13.Count | Should -Be 1
        $r13[0].Gravite | Should -Be 3
        # The three longest delays of that start, what each one is, the driver by its file.
        $causes = "« Microsoft OneDrive » (24.8 s), un programme lancé avec Windows ; « Microsoft Teams » (14.5 s), un programme lancé avec Windows ; « iaStorA.sys » (6.1 s), un pilote de périphérique"
        $r13[0].Explication | Should -BeExactly ((T 'windows.R13.explication' @(131)) + (T 'R13.explication.causes' @($causes)))
        $r13[0].Technique | Should -Match ' ; retards : 101 OneDrive\.exe 24800 ms, 103 wuauserv 900 ms, '
        $r13[0].Ou | Should -BeExactly (T 'windows.R13.ou')
        $ligne = @($D.Controles | Where-Object { $_.Cle -eq 'duree_demarrage' })[0]
        $ligne.Etat | Should -Be 'ALERTE'
        $ligne.Mesure | Should -BeExactly "196 s, dont 131 s avant l'affichage du bureau"
    }

    It 'juge les composants de Windows et leurs activites passageres' {
        $normale = @($D.Constats | Where-Object { $_.Regle -eq 'R1-activite-normale' })
        $normale.Count | Should -Be 1
        $normale[0].Technique | Should -BeExactly 'TiWorker (PID 900) : 25.0% d''un coeur'
        $normale[0].Explication | Should -BeExactly (T 'R1.normale.explication' @('TiWorker'))
        # dwm at 9.9 stays under the components' threshold.
        @($D.Constats | Where-Object { $_.Regle -eq 'R1-processus-bloque' }).Count | Should -Be 0
    }
}

Describe 'Les programmes juges par R1' {
    BeforeAll { $script:LANGUE = 'fr' }
    It '<Cas>' -ForEach @(
        @{ Cas = 'un composant a 10.0 tourne en boucle'; Mesures = @(@{ Nom = 'dwm'; PID = 1; PctUnCoeur = 10.0; PctMachine = 1.3 }); Regles = @('R1-processus-bloque') }
        @{ Cas = 'un composant a 9.9 ne dit rien'; Mesures = @(@{ Nom = 'dwm'; PID = 1; PctUnCoeur = 9.9; PctMachine = 1.2 }); Regles = @() }
        @{ Cas = 'une mise a jour a 60.0 reste normale'; Mesures = @(@{ Nom = 'TiWorker'; PID = 2; PctUnCoeur = 60.0; PctMachine = 7.5 }); Regles = @('R1-activite-normale') }
        @{ Cas = 'un programme a 45.0 consomme'; Mesures = @(@{ Nom = 'x'; PID = 3; PctUnCoeur = 45.0; PctMachine = 5.6 }); Regles = @('R1-gros-consommateur') }
        @{ Cas = 'un programme a 44.9 ne dit rien'; Mesures = @(@{ Nom = 'x'; PID = 3; PctUnCoeur = 44.9; PctMachine = 5.6 }); Regles = @() }
        @{ Cas = 'le nom compte sa casse'; Mesures = @(@{ Nom = 'DWM'; PID = 1; PctUnCoeur = 30.0; PctMachine = 3.8 }); Regles = @() }
        @{ Cas = 'deux processus d''un nom font un constat'; Mesures = @(@{ Nom = 'x'; PID = 7; PctUnCoeur = 80.0; PctMachine = 10.0 }, @{ Nom = 'x'; PID = 8; PctUnCoeur = 50.0; PctMachine = 6.3 }); Regles = @('R1-gros-consommateur') }
    ) {
        $constats = Juger-Processus $Mesures
        @($constats | ForEach-Object { $_.Regle }) | Should -Be $Regles
        if ($Regles.Count -gt 0) { $constats[0].Technique | Should -Match ('^{0} \(PID {1}\) : ' -f $Mesures[0].Nom, $Mesures[0].PID) }
    }

    It 'dit ou agir dans le Gestionnaire des taches, en <Langue>' -ForEach @(
        @{ Langue = 'fr'; Bloque = "Gestionnaire des tâches, onglet Processus, ou depuis l'application."; Gros = 'Ouvrez le Gestionnaire des tâches pour voir ce qui consomme.' }
        @{ Langue = 'en'; Bloque = 'Task Manager, Processes tab, or from the app.'; Gros = 'Open the Task Manager to see what is using resources.' }
    ) {
        $script:LANGUE = $Langue
        $c = Juger-Processus @(@{ Nom = 'dwm'; PID = 1; PctUnCoeur = 30.0; PctMachine = 3.8 }, @{ Nom = 'x'; PID = 3; PctUnCoeur = 45.0; PctMachine = 5.6 })
        @($c | ForEach-Object { $_.Regle }) | Should -Be @('R1-processus-bloque', 'R1-gros-consommateur')
        (Document-Constat $c[0]).Ou | Should -BeExactly $Bloque
        (Document-Constat $c[1]).Ou | Should -BeExactly $Gros
        $script:LANGUE = 'fr'
    }

    It 'nomme le composant de Windows dans la langue de l''analyse' {
        $script:LANGUE = 'en'
        $c = Juger-Processus @(@{ Nom = 'SearchIndexer'; PID = 4242; PctUnCoeur = 35.2; PctMachine = 4.4 })
        $c[0].Explication | Should -BeExactly 'The « File indexing (Windows Search) » component is using 35.2% of a processor core when it should be doing nothing. It is what makes your computer heat up.'
        $c[0].Technique | Should -BeExactly 'SearchIndexer (PID 4242) : 35.2% d''un coeur, 4.4% machine'
        $script:LANGUE = 'fr'
    }
}

Describe 'Les applications' {
    BeforeAll {
        $script:LANGUE = 'fr'
        $script:T0 = Get-Date '2027-01-03T08:00:00'
        # One process of the session: its program, its parent, started that many seconds after T0.
        function P {
            param([int]$PID_, [int]$PPID_, [string]$Chemin, [double]$Debut = 0, [long]$Octets = 0)
            return @{ PID = $PID_; PPID = $PPID_; Nom = ($Chemin.Substring($Chemin.LastIndexOf('\') + 1)); Chemin = $Chemin; Debut = $T0.AddSeconds($Debut); Octets = $Octets }
        }
        $script:CODE = 'C:\Program Files\Microsoft VS Code\Code.exe'
        $script:NOTEPAD = 'C:\Windows\System32\notepad.exe'
        $script:CMD = 'C:\Windows\System32\cmd.exe'
        function Application {
            param([int]$Nb, [double]$Pct, [double]$Go, [int]$PID_ = 10, [string]$Processus = 'Code')
            return @{ Nom = 'Visual Studio Code'; Id = 'Code.exe'; Chemin = $CODE; PID = $PID_; NomProcessus = $Processus; NbProcessus = $Nb; Pids = @($PID_..($PID_ + $Nb - 1)); PctUnCoeur = $Pct; MemoireGo = $Go; Onglets = $null }
        }
    }

    It 'regroupe : <Cas>' -ForEach @(
        @{ Cas = 'les processus d''un programme sous leur ancetre'; Processus = { @((P 10 1 $CODE 0), (P 11 10 $CODE 1), (P 12 11 $CODE 2)) }; Attendu = @('10:3') }
        @{ Cas = 'deux fenetres lancees a part restent deux'; Processus = { @((P 5 1 $CMD 0), (P 20 5 $NOTEPAD 1), (P 21 5 $NOTEPAD 2)) }; Attendu = @('20:1', '21:1', '5:1') }
        @{ Cas = 'un chemin ecrit dans une autre casse est le meme programme'; Processus = { @((P 10 1 $CODE 0), (P 11 10 $CODE.ToUpperInvariant() 1)) }; Attendu = @('10:2') }
        @{ Cas = 'un parent ne apres son enfant est un numero reutilise'; Processus = { @((P 30 1 $CODE 50), (P 31 30 $CODE 10)) }; Attendu = @('30:1', '31:1') }
        @{ Cas = 'des parents en boucle finissent ensemble'; Processus = { @((P 40 41 $CODE 0), (P 41 42 $CODE 0), (P 42 40 $CODE 0), (P 43 41 $CODE 0)) }; Attendu = @('40:4') }
        @{ Cas = 'un processus son propre parent'; Processus = { @((P 50 50 $CODE 0)) }; Attendu = @('50:1') }
    ) {
        $apps = Regrouper-Applications (& $Processus) @()
        @($apps | ForEach-Object { '{0}:{1}' -f $_.PID, $_.NbProcessus } | Sort-Object) | Should -Be $Attendu
    }

    It 'additionne le processeur mesure et la memoire propre de chaque processus' {
        $processus = @((P 10 1 $CODE 0 1073741824), (P 11 10 $CODE 1 536870912), (P 12 10 $CODE 2 0))
        $mesures = @(@{ PID = 11; PctUnCoeur = 30.2 }, @{ PID = 12; PctUnCoeur = 14.9 }, @{ PID = 99; PctUnCoeur = 80.0 })
        $a = (Regrouper-Applications $processus $mesures)[0]
        $a.PctUnCoeur | Should -Be 45.1
        $a.MemoireGo | Should -Be 1.5
        $a.Id | Should -BeExactly 'Code.exe'
        $a.NomProcessus | Should -BeExactly 'Code'
        $a.PID | Should -Be 10
    }

    It 'juge : <Cas>' -ForEach @(
        @{ Cas = '45.0 a deux processus'; Application = { Application 2 45.0 0.1 }; Cle = 'R14.explication' }
        @{ Cas = '44.9 a deux processus'; Application = { Application 2 44.9 0.1 }; Cle = $null }
        @{ Cas = 'un seul processus, que R1 juge'; Application = { Application 1 90.0 5.0 }; Cle = $null }
        @{ Cas = '30 % de la memoire'; Application = { Application 3 1.0 2.4 }; Cle = 'R14.explication_memoire' }
        @{ Cas = 'moins de 30 % de la memoire'; Application = { Application 3 1.0 2.39 }; Cle = $null }
        @{ Cas = 'un composant de Windows'; Application = { Application 4 80.0 1.0 10 'explorer' }; Cle = $null }
    ) {
        $app = & $Application
        $constats = Juger-Applications @($app) 8.0 @()
        if ($null -eq $Cle) { $constats.Count | Should -Be 0; return }
        $constats.Count | Should -Be 1
        $constats[0].Regle | Should -Be 'R14-application-gourmande'
        $constats[0].Explication | Should -BeExactly (T $Cle @('Visual Studio Code', $app.PctUnCoeur, $app.MemoireGo, $app.NbProcessus))
        $constats[0].Technique | Should -Match ('^{0} \(PID {1}\) : ' -f $app.NomProcessus, $app.PID)
    }

    It 'ne redit pas une application dont R1 a nomme un processus, quel qu''il soit' {
        $r1 = Nouveau-Constat 2 'R1-gros-consommateur' 't' 'e' 'a' 'Code (PID 12) : 60.0% d''un coeur, 7.5% machine'
        $info = Nouveau-Constat 1 'R1-activite-normale' 't' 'e' 'a' 'Code (PID 10) : 60.0% d''un coeur'
        (Juger-Applications @(Application 3 90.0 0.5) 8.0 @($r1)).Count | Should -Be 0
        (Juger-Applications @(Application 3 90.0 0.5) 8.0 @($info)).Count | Should -Be 1
    }

    It 'nomme une application par la description de son programme, sinon par son fichier' {
        $a = Application 2 1.0 0.1
        Nommer-Application $a '  Visual Studio Code  '
        $a.Nom | Should -BeExactly 'Visual Studio Code'
        Nommer-Application $a ''
        $a.Nom | Should -BeExactly 'Code.exe'
    }

    It 'donne les pages du navigateur a sa seule application de plusieurs processus' {
        $chrome = @{ Id = 'chrome.exe'; NbProcessus = 6; Onglets = $null }
        $seul = @{ Id = 'firefox.exe'; NbProcessus = 1; Onglets = $null }
        Compter-Onglets @($chrome, $seul) @(@{ Programme = 'chrome.exe'; Pages = 4 }, @{ Programme = 'firefox.exe'; Pages = 1 })
        $chrome.Onglets | Should -Be 4
        $seul.Onglets | Should -BeNullOrEmpty
        $deux = @(@{ Id = 'chrome.exe'; NbProcessus = 3; Onglets = $null }, @{ Id = 'chrome.exe'; NbProcessus = 2; Onglets = $null })
        Compter-Onglets $deux @(@{ Programme = 'chrome.exe'; Pages = 4 })
        @($deux | Where-Object { $null -ne $_.Onglets }).Count | Should -Be 0
    }

    It 'garde au plus dix applications, celles qui ont fait quelque chose' {
        $apps = @(foreach ($i in 1..12) { Application 1 (20.0 - $i) 0.5 $i }) + @((Application 1 0.5 0.0 50), (Application 1 0.0 0.01 51))
        $gardees = Garder-Applications $apps
        $gardees.Count | Should -Be 10
        (Garder-Applications @((Application 1 0.5 0.0 50), (Application 1 0.0 0.01 51))).PID | Should -Be @(51)
    }
}

Describe 'La duree du demarrage' {
    BeforeAll {
        $script:LANGUE = 'fr'
        $script:ALLUMAGE = Get-Date '2027-01-03T08:12:00'
        function Lu {
            param([double]$Bureau, [double]$Total, [double]$ApresBoot = 300)
            return @{ Ok = $true; Valeur = @{ Lisible = $true; Evenement = @{ Instant = $ALLUMAGE.AddSeconds($ApresBoot); BootTimeMs = [long]($Total * 1000); MainPathMs = [long]($Bureau * 1000); PostBootMs = [long](($Total - $Bureau) * 1000) } } }
        }
    }

    It '<Cas>' -ForEach @(
        @{ Cas = 'un journal reserve aux administrateurs donne la date du demarrage'; Lecture = { @{ Ok = $true; Valeur = @{ Lisible = $false } } }; Depuis = 7200; Mesure = "dernier démarrage le 03/01/2027 à 08:12 ; sa durée n'est lisible qu'avec les droits d'administrateur" }
        @{ Cas = 'un journal absent'; Lecture = { @{ Ok = $false; Raison = 'journal introuvable' } }; Depuis = 7200; Mesure = "dernier démarrage le 03/01/2027 à 08:12 ; Windows n'en a pas mesuré la durée" }
        @{ Cas = 'rien de lisible du tout'; Lecture = { @{ Ok = $false; Raison = 'x' } }; Depuis = $null; Mesure = 'Windows ne donne pas la durée du démarrage sur cet ordinateur' }
        @{ Cas = 'un demarrage de cinq minutes pas encore mesure'; Lecture = { @{ Ok = $true; Valeur = @{ Lisible = $true; Evenement = $null } } }; Depuis = 300; Mesure = "le démarrage n'est pas encore terminé : des services sont encore en cours de lancement" }
        @{ Cas = 'la mesure d''un demarrage precedent'; Lecture = { Lu 200 300 -60 }; Depuis = 7200; Mesure = "dernier démarrage le 03/01/2027 à 08:12 ; Windows n'en a pas mesuré la durée" }
    ) {
        $boot = $null
        $maintenant = $ALLUMAGE
        if ($null -ne $Depuis) { $boot = $ALLUMAGE; $maintenant = $ALLUMAGE.AddSeconds($Depuis) }
        $r = Juger-DureeDemarrage (& $Lecture) $boot $maintenant
        $r.Etat | Should -Be 'NON EVALUE'
        $r.Mesure | Should -BeExactly $Mesure
        $r.Constats.Count | Should -Be 0
    }

    It 'ne nomme que les retards d''au moins une seconde, et d''une sorte connue' {
        $retards = @(@{ Id = 103; Nom = 'Spooler'; Description = 'Spouleur d''impression'; TotalMs = 1000 }, @{ Id = 101; Nom = 'a.exe'; Description = ''; TotalMs = 999 }, @{ Id = 110; Nom = 'x'; Description = 'inconnu'; TotalMs = 50000 })
        Causes-Demarrage $retards | Should -BeExactly '« Spouleur d''impression » (1.0 s), un service de Windows'
        Causes-Demarrage @() | Should -BeExactly ''
    }

    It 'juge <Bureau> s jusqu''au bureau' -ForEach @(
        @{ Bureau = 59.9; Total = 95.0; Gravite = 0; Mesure = "95 s, dont 60 s avant l'affichage du bureau" }
        @{ Bureau = 60.0; Total = 60.2; Gravite = 2; Mesure = "60 s jusqu'à l'affichage du bureau" }
        @{ Bureau = 119.9; Total = 180.0; Gravite = 2; Mesure = "180 s, dont 120 s avant l'affichage du bureau" }
        @{ Bureau = 120.0; Total = 121.0; Gravite = 3; Mesure = "121 s, dont 120 s avant l'affichage du bureau" }
    ) {
        $r = Juger-DureeDemarrage (Lu $Bureau $Total) $ALLUMAGE $ALLUMAGE.AddHours(1)
        $r.Mesure | Should -BeExactly $Mesure
        if ($Gravite -eq 0) { $r.Constats.Count | Should -Be 0; $r.Etat | Should -Be 'OK'; return }
        $r.Etat | Should -Be 'ALERTE'
        $r.Constats.Count | Should -Be 1
        $r.Constats[0].Regle | Should -Be 'R13-demarrage-lent'
        $r.Constats[0].Gravite | Should -Be $Gravite
        $r.Constats[0].Titre | Should -BeExactly (T 'R13.titre')
    }
}

Describe 'Une lecture qui echoue' {
    # A reading that throws leaves its line "NON EVALUE" with the reason, never "OK".
    It '<Lecture> : la ligne <Cle> n''est pas evaluee' -ForEach @(
        @{ Lecture = 'Lire-InstantaneProcessus'; Cle = 'programmes' }
        @{ Lecture = 'Lire-InstantaneProcessus'; Cle = 'charge_globale' }
        @{ Lecture = 'Lire-Memoire'; Cle = 'memoire' }
        @{ Lecture = 'Lire-ProcessusNavigateurs'; Cle = 'navigateur' }
        @{ Lecture = 'Lire-RedemarrageEnAttente'; Cle = 'redemarrages' }
        @{ Lecture = 'Lire-EvenementsSysteme'; Cle = 'chaleur' }
        @{ Lecture = 'Lire-EvenementsSysteme'; Cle = 'arrets' }
        @{ Lecture = 'Lire-EspaceSysteme'; Cle = 'disque_espace' }
        @{ Lecture = 'Lire-SanteDisques'; Cle = 'disque_sante' }
        @{ Lecture = 'Lire-Batteries'; Cle = 'batterie' }
        @{ Lecture = 'Lire-EntreesDemarrage'; Cle = 'demarrage_auto' }
        @{ Lecture = 'Lire-MesureDemarrage'; Cle = 'duree_demarrage' }
    ) {
        Simuler 'saine'
        Mock -CommandName $Lecture -MockWith { throw 'Acces refuse' }
        $d = (Analyser-Simule 'fr').Document
        $ligne = @($d.Controles | Where-Object { $_.Cle -eq $Cle })
        $ligne.Count | Should -Be 1
        $ligne[0].Etat | Should -Be 'NON EVALUE'
        if (@('chaleur', 'arrets', 'disque_sante', 'duree_demarrage') -notcontains $Cle) { $ligne[0].Mesure | Should -BeExactly 'mesure impossible : Acces refuse' }
    }

    It 'des processus illisibles ne laissent ni application ni constat R14' {
        Simuler 'usee'
        Mock Lire-ProcessusCompte { throw 'Acces refuse' }
        $d = (Analyser-Simule 'fr').Document
        @($d.Applications).Count | Should -Be 0
        @($d.Constats | Where-Object { $_.Regle -like 'R14-*' }).Count | Should -Be 0
    }

    It 'une machine sans lecture du tout ecrit encore ses deux rapports' {
        Simuler 'saine'
        foreach ($lecture in $LECTURES_SIMULEES.Keys) { Mock -CommandName $lecture -MockWith { throw 'indisponible' } }
        $d = (Analyser-Simule 'en').Document
        $d.Machine.Fabricant | Should -Be 'inconnu'
        $d.Machine.NbCoeurs | Should -BeGreaterOrEqual 1
        @($d.Controles | Where-Object { $_.Etat -eq 'OK' }).Count | Should -Be 0
    }
}

Describe 'Les lignes de progression' {
    BeforeAll {
        # The Linux engine's own lines, from a run of the real engine.
        function Lignes-Linux {
            param([string]$Langue)
            $sortie = Join-Path $TestDrive ('linux-' + $Langue)
            $lignes = & $env:SORVANE_MOTEUR_LINUX --sans-pause --duree-echantillon 0 --dossier-sortie $sortie --langue $Langue 2>$null
            return @($lignes | Where-Object { $_.StartsWith('PROGRES|') -or $_.StartsWith('ATTENTE|') })
        }
    }

    It 'sont celles du moteur Linux, octet pour octet, en <_>' -ForEach 'fr', 'en' {
        $sortie = Join-Path $TestDrive ('windows-' + $_)
        $info = New-Object System.Diagnostics.ProcessStartInfo
        $info.FileName = $env:SORVANE_PWSH
        foreach ($a in @('-NoProfile', '-File', (Join-Path $PSScriptRoot 'lancer_simule.ps1'), $SCRIPT, (Join-Path $SITUATIONS 'usee.json'), '-SansPause', '-DossierSortie', $sortie, '-Langue', $_)) { $info.ArgumentList.Add($a) }
        $info.RedirectStandardOutput = $true
        $info.RedirectStandardError = $true
        $info.UseShellExecute = $false
        $processus = [System.Diagnostics.Process]::Start($info)
        $flux = New-Object System.IO.MemoryStream
        $processus.StandardOutput.BaseStream.CopyTo($flux)
        $erreurs = $processus.StandardError.ReadToEnd()
        $processus.WaitForExit()
        $processus.ExitCode | Should -Be 0 -Because $erreurs
        $octets = $flux.ToArray()

        # The Linux engine announces its sampling wait, here of 0 s, and its
        # package check, which Windows has not: the same wait line, of 8 s.
        $linux = Lignes-Linux $_
        $script:LANGUE = $_
        $linux[2] | Should -BeExactly (Ligne-Attente 0 (T 'attente.programmes' @(0)))
        @($linux | Where-Object { $_.StartsWith('ATTENTE|') }).Count | Should -Be 2
        $lignes = @($linux | Where-Object { $_.StartsWith('PROGRES|') })
        $lignes.Count | Should -Be 13
        $lignes = @($lignes[0..1]) + @(Ligne-Attente 8000 (T 'attente.programmes' @(8))) + @($lignes[2..12])
        $script:LANGUE = 'fr'
        $attendu = ($lignes | ForEach-Object { $_ + "`n" }) -join ''
        $texte = (New-Object System.Text.UTF8Encoding -ArgumentList $false, $true).GetString($octets)
        $rapport = Get-ChildItem -LiteralPath $sortie -Filter 'Diagnostic-ATELIER-07-*.txt'
        $texte | Should -BeExactly ($attendu + 'Rapport enregistre : ' + $rapport.FullName + "`n")
        # One step line per step that has one, the battery's after its progress line.
        $etapes = @($erreurs.Split("`n") | Where-Object { $_ })
        $etapes.Count | Should -Be 12
        $etapes[8] | Should -BeExactly '  ... Verification de la batterie'
    }
}

Describe 'Les echecs de la ligne de commande' {
    It 'une langue inconnue finit sans rapport, avec un statut non nul' {
        $sortie = Join-Path $TestDrive 'langue'
        $erreurs = & $env:SORVANE_PWSH -NoProfile -File $SCRIPT -SansPause -DossierSortie $sortie -Langue de 2>&1 | Out-String
        $LASTEXITCODE | Should -Not -Be 0
        $erreurs | Should -Match 'Langue'
        Test-Path -LiteralPath $sortie | Should -BeFalse
    }

    It 'un dossier de sortie impossible a creer finit avec le statut 1' {
        $fichier = Join-Path $TestDrive 'occupe'
        Set-Content -LiteralPath $fichier -Value 'x'
        Mock Ecrire-Erreur { }
        Invoke-Sorvane -SansPause -DossierSortie (Join-Path $fichier 'sous') -Langue fr -DossierScript $DOSSIER | Should -Be 1
        Should -Invoke Ecrire-Erreur -Times 1 -ParameterFilter { $Ligne -like 'Sorvane.ps1: impossible de creer le dossier*' }
    }
}

Describe 'Les nombres et les textes' {
    It 'arrondit au pair et ecrit la forme la plus courte : <Valeur> a <Places> -> <Texte>' -ForEach @(
        @{ Valeur = 2.5; Places = 0; Texte = '2.0' }
        @{ Valeur = 0.125; Places = 2; Texte = '0.12' }
        @{ Valeur = 2.675; Places = 2; Texte = '2.67' }
        @{ Valeur = 11.875; Places = 2; Texte = '11.88' }
        @{ Valeur = -0.01; Places = 1; Texte = '0.0' }
        @{ Valeur = 23; Places = 0; Texte = '23.0' }
    ) {
        Ecrire-Decimal (Arrondir $Valeur $Places) | Should -BeExactly $Texte
    }

    It 'laisse un texte entier quand une valeur manque' {
        Formater 'a {0} b {1}' @('x') | Should -BeExactly 'a {0} b {1}'
        Formater 'a {0} b {1}' @('x', 2) | Should -BeExactly 'a x b 2'
    }
}
