<#
.SYNOPSIS
    Surveillance continue de Sorvane (Windows).
.DESCRIPTION
    Started every 15 minutes by the scheduled task that the application
    creates. It measures for a few seconds whether a part of Windows keeps the
    processor busy and, when one does, tells the user once through a
    notification: at most once an hour for each part. It never closes nor
    changes anything: only the user decides, from Sorvane.

    It measures and decides as Surveillance-Linux does: the same number and
    length of measuring windows, the same threshold (the engine's), the same
    delay between two notices and the same words, all read from
    Sorvane.catalogue.json; the parts of Windows it watches are those of
    Sorvane.windows.psd1; the processor readings are Sorvane.ps1's own.

    Exit status: 0 when it has nothing to say or has said it, 2 when given an
    argument, 4 when no notification could be shown, 1 on any other failure.
#>

# Dot-sourcing gives $args the dot-source's own (none): kept first.
$script:ARGUMENTS_RECUS = @($args)
# The engine's readings and data, without running it.
. (Join-Path $PSScriptRoot 'Sorvane.ps1')

$script:SORTIE_ARGUMENTS = 2
$script:SORTIE_SANS_NOTIFICATIONS = 4

# The application's folder of the user: language choice and the watcher's state.
function Dossier-Donnees {
    return Join-Path (Join-Path (Join-Path $HOME 'AppData') 'Local') 'Sorvane'
}

# English for {"langue": "en"}, French for anything else, a missing or broken
# file included.
function Langue-Choisie {
    param([string]$Contenu)
    try { $d = ConvertFrom-Json -InputObject $Contenu -ErrorAction Stop } catch { return 'fr' }
    if ($null -ne $d -and $d -is [System.Management.Automation.PSCustomObject] -and $d.langue -is [string] -and $d.langue -ceq 'en') { return 'en' }
    return 'fr'
}

function Lire-Fichier {
    param([string]$Chemin)
    if (-not (Test-Path -LiteralPath $Chemin -PathType Leaf)) { return '' }
    return [System.IO.File]::ReadAllText($Chemin, $script:UTF8_SANS_BOM)
}

# The parts of Windows at or above the threshold in every window, busiest first.
function Composants-Bloques {
    param($Fenetres, [double]$Seuil)
    $bloques = New-Object System.Collections.Generic.List[object]
    if ($Fenetres.Count -eq 0) { return , $bloques }
    foreach ($composant in $script:WINDOWS.Composants) {
        $minimum = [double]::PositiveInfinity
        foreach ($mesures in $Fenetres) {
            $plus_actif = -1.0
            foreach ($m in $mesures) { if ($m.Nom -ceq $composant.Nom) { $plus_actif = [Math]::Max($plus_actif, $m.PctUnCoeur) } }
            $minimum = [Math]::Min($minimum, $plus_actif)
        }
        if ($minimum -ge $Seuil) { $bloques.Add(@{ Composant = $composant; PctUnCoeur = $minimum; Rang = $bloques.Count }) }
    }
    $tries = New-Object System.Collections.Generic.List[object]
    foreach ($b in ($bloques | Sort-Object -Property @{ Expression = { $_.PctUnCoeur }; Descending = $true }, @{ Expression = { $_.Rang }; Ascending = $true })) { $tries.Add($b) }
    return , $tries
}

# Name -> when it was last told, in seconds since 1970. A missing, broken or
# strange file reads as empty: at worst one notice too many, never none.
function Lire-Etat {
    param([string]$Contenu)
    $etat = @{}
    try { $d = ConvertFrom-Json -InputObject $Contenu -ErrorAction Stop } catch { return $etat }
    if ($null -eq $d -or $d -isnot [System.Management.Automation.PSCustomObject]) { return $etat }
    foreach ($p in $d.PSObject.Properties) {
        if ($p.Value -is [int] -or $p.Value -is [long]) { $etat[$p.Name] = [long]$p.Value }
    }
    return $etat
}

function Ecrire-Etat {
    param($Etat)
    $noms = [string[]]@($Etat.Keys)
    [Array]::Sort($noms, [System.StringComparer]::Ordinal)
    $parties = foreach ($nom in $noms) { (Json-Chaine $nom) + ':' + ([long]$Etat[$nom]).ToString($script:INVARIANT) }
    return '{' + (@($parties) -join ',') + '}' + "`n"
}

# Told less than the delay ago, either way of the clock: a clock set back does
# not bring a notice back at once.
function Dans-Le-Delai {
    param([long]$Quand, [long]$Maintenant)
    $delai = [long]$script:CATALOGUE.veilleur.delai_rappel_s
    if ($Quand -lt $Maintenant - $delai - 1 -or $Quand -gt $Maintenant + $delai + 1) { return $false }
    return [Math]::Abs($Maintenant - $Quand) -lt $delai
}

function Deja-Notifie {
    param($Etat, [string]$Nom, [long]$Maintenant)
    return $Etat.ContainsKey($Nom) -and (Dans-Le-Delai $Etat[$Nom] $Maintenant)
}

# Only the entries still within the delay stay, so that the file never grows.
function Etat-Apres-Notification {
    param($Etat, [string]$Nom, [long]$Maintenant)
    $suite = @{}
    foreach ($autre in $Etat.Keys) { if (Dans-Le-Delai $Etat[$autre] $Maintenant) { $suite[$autre] = $Etat[$autre] } }
    $suite[$Nom] = $Maintenant
    return $suite
}

function Notification-Pour {
    param($Composant, [string]$Langue)
    $v = $script:CATALOGUE.veilleur
    $libelle = $Composant.fr
    if ($Langue -eq 'en') { $libelle = $Composant.en }
    return @{ Titre = [string]$v.titre.$Langue; Corps = (Formater ([string]$v.corps.$Langue) @($libelle)) }
}

# A temporary file beside it, then a replacement: a reader sees the old state
# or the new one, never half of one.
function Ecrire-Atomiquement {
    param([string]$Chemin, [string]$Contenu)
    $temporaire = $Chemin + '.tmp-' + $PID
    try {
        [System.IO.File]::WriteAllText($temporaire, $Contenu, $script:UTF8_SANS_BOM)
        if ([System.IO.File]::Exists($Chemin)) { [System.IO.File]::Replace($temporaire, $Chemin, [NullString]::Value) }
        else { [System.IO.File]::Move($temporaire, $Chemin) }
        return $true
    }
    catch {
        Remove-Item -LiteralPath $temporaire -Force -ErrorAction SilentlyContinue
        return $false
    }
}

function Secondes-Maintenant {
    return [long][Math]::Floor(([DateTime]::UtcNow - [DateTime]'1970-01-01').TotalSeconds)
}

# One notification of Windows; false when none could be shown.
function Envoyer-Notification {
    param([string]$Titre, [string]$Corps)
    try {
        [void][Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = WindowsRuntime]
        $modele = [Windows.UI.Notifications.ToastNotificationManager]::GetTemplateContent([Windows.UI.Notifications.ToastTemplateType]::ToastText02)
        $textes = $modele.GetElementsByTagName('text')
        [void]$textes.Item(0).AppendChild($modele.CreateTextNode($Titre))
        [void]$textes.Item(1).AppendChild($modele.CreateTextNode($Corps))
        $toast = New-Object Windows.UI.Notifications.ToastNotification -ArgumentList $modele
        [Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier($script:WINDOWS.IdentifiantNotification).Show($toast)
        return $true
    }
    catch {
        # Without the notification centre's types: the balloon of the
        # notification area, shown for as long as the run lasts.
        try {
            Add-Type -AssemblyName System.Windows.Forms, System.Drawing
            $icone = New-Object System.Windows.Forms.NotifyIcon
            $icone.Icon = [System.Drawing.SystemIcons]::Warning
            $icone.Visible = $true
            $icone.ShowBalloonTip(10000, $Titre, $Corps, [System.Windows.Forms.ToolTipIcon]::Warning)
            Start-Sleep -Seconds 5
            $icone.Dispose()
            return $true
        }
        catch { return $false }
    }
}

# One short run; returns the exit status.
function Invoke-Surveillance {
    param([string]$DossierScript = $script:DOSSIER_SCRIPT)
    # A run that ends by itself, even when the management service does not answer.
    $PSDefaultParameterValues = @{ 'Get-CimInstance:OperationTimeoutSec' = 5 }
    Lire-Donnees $DossierScript
    $v = $script:CATALOGUE.veilleur
    $dossier = Dossier-Donnees
    $langue = Langue-Choisie (Lire-Fichier (Join-Path $dossier 'langue.json'))
    $coeurs = [Math]::Max([Environment]::ProcessorCount, 1)

    $fenetres = New-Object System.Collections.Generic.List[object]
    $bloques = $null
    for ($i = 0; $i -lt [int]$v.fenetres; $i++) {
        $avant = Lire-InstantaneProcessus
        Attendre-Echantillon ([int]$v.duree_fenetre_s)
        $apres = Lire-InstantaneProcessus
        $fenetres.Add((Calculer-Mesures $avant $apres $coeurs))
        $bloques = Composants-Bloques $fenetres ([double]$v.seuil_pct)
        # A window without any busy part ends the measure early.
        if ($bloques.Count -eq 0) { return 0 }
    }

    $chemin_etat = Join-Path $dossier ([string]$v.fichier_etat)
    $etat = Lire-Etat (Lire-Fichier $chemin_etat)
    $maintenant = Secondes-Maintenant
    foreach ($b in $bloques) {
        $nom = [string]$b.Composant.Nom
        if (Deja-Notifie $etat $nom $maintenant) { continue }
        $n = Notification-Pour $b.Composant $langue
        if (-not (Envoyer-Notification $n.Titre $n.Corps)) { return $script:SORTIE_SANS_NOTIFICATIONS }
        [void][System.IO.Directory]::CreateDirectory($dossier)
        # Not recorded: the next run says it again, which is better than never.
        [void](Ecrire-Atomiquement $chemin_etat (Ecrire-Etat (Etat-Apres-Notification $etat $nom $maintenant)))
        # One notification per run; another part waits for the next one.
        return 0
    }
    return 0
}

if ($MyInvocation.InvocationName -ne '.') {
    if ($script:ARGUMENTS_RECUS.Count -gt 0) {
        [Console]::Error.WriteLine('Surveillance.ps1 ne prend aucun argument.')
        exit $script:SORTIE_ARGUMENTS
    }
    try { exit (Invoke-Surveillance) }
    catch {
        [Console]::Error.WriteLine('Surveillance.ps1 : ' + $_.Exception.Message)
        exit 1
    }
}
