# Surveillance.ps1 with its processor readings and its notification replaced:
# what it says, when it keeps quiet, and what it remembers.

BeforeAll {
    $script:DOSSIER = $env:SORVANE_DOSSIER_APPLICATION
    . (Join-Path $DOSSIER 'Surveillance.ps1')
    Lire-Donnees $DOSSIER
    $script:V = $CATALOGUE.veilleur

    # The measuring windows of one run, each a table name -> share of one core;
    # every window is read before and after its wait.
    function Simuler-Fenetres {
        param([object[]]$Fenetres)
        $script:FENETRES_SIMULEES = $Fenetres
        $script:LECTURES = 0
        Mock Lire-InstantaneProcessus {
            $fenetre = $script:FENETRES_SIMULEES[[Math]::Floor($script:LECTURES / 2)]
            $apres = ($script:LECTURES % 2) -eq 1
            $script:LECTURES++
            $liste = New-Object System.Collections.Generic.List[object]
            $pid_simule = 100
            foreach ($nom in $fenetre.Keys) {
                $temps = 0L
                if ($apres) { $temps = [long]($fenetre[$nom] / 100.0 * $V.duree_fenetre_s * 1e7) }
                $liste.Add(@{ Nom = $nom; PID = $pid_simule++; Temps = $temps })
            }
            $instant = 0L
            if ($apres) { $instant = [long]($V.duree_fenetre_s * 1e7) }
            return @{ Instant = $instant; Processus = $liste }
        }
        Mock Attendre-Echantillon { }
    }

    function Occupe { param([double]$Pct) return , (@(1..$V.fenetres) | ForEach-Object { @{ dwm = $Pct; notepad = 90.0 } }) }
}

Describe 'Surveillance.ps1' {
    BeforeEach {
        $script:DONNEES = Join-Path $TestDrive ([guid]::NewGuid().ToString())
        Mock Dossier-Donnees { $script:DONNEES }
        Mock Envoyer-Notification { $true }
        $script:ETAT = Join-Path $DONNEES $V.fichier_etat
    }

    It 'mesure et attend comme Surveillance-Linux' {
        $V.seuil_pct | Should -Be $SEUILS.fantome_pct
        $V.fenetres | Should -BeGreaterThan 0
        $V.delai_rappel_s | Should -Be 3600
    }

    It 'notifie une fois un composant occupe dans chaque fenetre, et s''en souvient' {
        Simuler-Fenetres (Occupe 30.0)
        $debut = Secondes-Maintenant
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 1 -Exactly -ParameterFilter {
            $Titre -eq $V.titre.fr -and $Corps -eq (Formater $V.corps.fr @('Gestionnaire de fenetres du bureau'))
        }
        $etat = Lire-Etat ([System.IO.File]::ReadAllText($ETAT))
        @($etat.Keys) | Should -Be @('dwm')
        $etat['dwm'] | Should -BeGreaterOrEqual $debut
        $etat['dwm'] | Should -BeLessOrEqual (Secondes-Maintenant)
        # Nothing left beside it.
        @(Get-ChildItem -LiteralPath $DONNEES).Count | Should -Be 1
    }

    It 'ne dit rien d''une machine calme, et s''arrete a la premiere fenetre' {
        Simuler-Fenetres (@(1..$V.fenetres) | ForEach-Object { @{ dwm = 2.0; notepad = 95.0 } })
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 0 -Exactly
        Should -Invoke Lire-InstantaneProcessus -Times 2 -Exactly
        Test-Path -LiteralPath $ETAT | Should -BeFalse
    }

    It 'ne dit rien d''un composant qui retombe sous le seuil dans une fenetre' {
        $fenetres = Occupe 30.0
        $fenetres[$fenetres.Count - 1] = @{ dwm = $V.seuil_pct - 0.1 }
        Simuler-Fenetres $fenetres
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 0 -Exactly
    }

    It 'ne redit rien dans l''heure, et redit une fois l''heure passee' {
        [void][System.IO.Directory]::CreateDirectory($DONNEES)
        $maintenant = Secondes-Maintenant
        [System.IO.File]::WriteAllText($ETAT, (Ecrire-Etat @{ dwm = $maintenant - 3590 }))
        Simuler-Fenetres (Occupe 30.0)
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 0 -Exactly

        [System.IO.File]::WriteAllText($ETAT, (Ecrire-Etat @{ dwm = $maintenant - 3601; explorer = $maintenant - 7200 }))
        Simuler-Fenetres (Occupe 30.0)
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 1 -Exactly
        # The stale entry is dropped, the file never grows.
        @((Lire-Etat ([System.IO.File]::ReadAllText($ETAT))).Keys) | Should -Be @('dwm')
    }

    It 'dit un seul composant par passage, le plus occupe d''abord' {
        Simuler-Fenetres (@(1..$V.fenetres) | ForEach-Object { @{ dwm = 20.0; explorer = 60.0 } })
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 1 -Exactly -ParameterFilter { $Corps -like '*Explorateur*' }
    }

    It 'parle anglais quand l''application est en anglais' {
        [void][System.IO.Directory]::CreateDirectory($DONNEES)
        [System.IO.File]::WriteAllText((Join-Path $DONNEES 'langue.json'), '{"langue": "en"}')
        Simuler-Fenetres (Occupe 30.0)
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 0
        Should -Invoke Envoyer-Notification -Times 1 -Exactly -ParameterFilter { $Titre -eq $V.titre.en -and $Corps -like '*Desktop Window Manager*' }
    }

    It 'sans notification possible, finit avec 4 et ne retient rien' {
        Mock Envoyer-Notification { $false }
        Simuler-Fenetres (Occupe 30.0)
        Invoke-Surveillance -DossierScript $DOSSIER | Should -Be 4
        Test-Path -LiteralPath $ETAT | Should -BeFalse
    }

    It 'lit un etat abime comme vide : <Contenu>' -ForEach @(
        @{ Contenu = '' }, @{ Contenu = 'pas du json' }, @{ Contenu = '[1, 2]' }, @{ Contenu = '{"dwm": "hier"}' }
    ) {
        @((Lire-Etat $Contenu).Keys).Count | Should -Be 0
    }

    It 'ecrit son etat comme Surveillance-Linux' {
        Ecrire-Etat @{ explorer = 1700000100; dwm = 1700000000 } | Should -BeExactly ('{"dwm":1700000000,"explorer":1700000100}' + "`n")
    }

    It 'refuse un argument' {
        & $env:SORVANE_PWSH -NoProfile -File (Join-Path $DOSSIER 'Surveillance.ps1') inutile 2>$null | Out-Null
        $LASTEXITCODE | Should -Be 2
    }
}
