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
        'R6-disque-plein' = @('Action')       # Windows' cleaning tool, not a package cache
        'R6-disque-sante' = @('Explication')  # the drive's own status word, not SMART FAILED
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
        $R.Document.PSObject.Properties.Name | Should -Be @('Machine', 'Mesures', 'Systeme', 'Constats', 'Controles', 'Produit', 'Traitement', 'Score')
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
            # The start-up time is the Linux system manager's (systemd): the Windows engine has no such line yet.
            if ($cle -eq 'duree_demarrage') { continue }
            $windows = @($R.Document.Controles | Where-Object { $_.Cle -eq $cle })
            $windows.Count | Should -Be 1 -Because $cle
            $windows[0].Point | Should -BeExactly $ligne.Point -Because $cle
            $windows[0].Etat | Should -BeExactly $ligne.Etat -Because $cle
            $windows[0].Mesure | Should -BeExactly $ligne.Mesure -Because $cle
        }
        @($R.Document.Controles).Count | Should -Be @($REF.Controles | Where-Object { $_.Cle -notin 'attente', 'duree_demarrage' }).Count
        $fichiers = $R.Document.Controles | Where-Object { $_.Cle -eq 'fichiers' }
        $fichiers.Etat | Should -Be 'NON EVALUE'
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
        @($D.Mesures).Count | Should -Be 4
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

    It 'nomme le composant de Windows dans la langue de l''analyse' {
        $script:LANGUE = 'en'
        $c = Juger-Processus @(@{ Nom = 'SearchIndexer'; PID = 4242; PctUnCoeur = 35.2; PctMachine = 4.4 })
        $c[0].Explication | Should -BeExactly 'The « File indexing (Windows Search) » component is using 35.2% of a processor core when it should be doing nothing. It is what makes your computer heat up.'
        $c[0].Technique | Should -BeExactly 'SearchIndexer (PID 4242) : 35.2% d''un coeur, 4.4% machine'
        $script:LANGUE = 'fr'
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
    ) {
        Simuler 'saine'
        Mock -CommandName $Lecture -MockWith { throw 'Acces refuse' }
        $d = (Analyser-Simule 'fr').Document
        $ligne = @($d.Controles | Where-Object { $_.Cle -eq $Cle })
        $ligne.Count | Should -Be 1
        $ligne[0].Etat | Should -Be 'NON EVALUE'
        if (@('chaleur', 'arrets', 'disque_sante') -notcontains $Cle) { $ligne[0].Mesure | Should -BeExactly 'mesure impossible : Acces refuse' }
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
            return @($lignes | Where-Object { $_.StartsWith('PROGRES|') })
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

        $attendu = ((Lignes-Linux $_) | ForEach-Object { $_ + "`n" }) -join ''
        $attendu.Split("`n").Count | Should -Be 14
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
