<#
.SYNOPSIS
    Moteur de diagnostic Sorvane (Windows).
.DESCRIPTION
    Measures the computer for a few seconds, applies its rules and
    writes the report document (JSON) and the text report into the output
    folder. It prints one progress line per step on standard output, the way
    the Linux engine does, and changes nothing on the computer.

    Texts, treatments, steps and thresholds come from Sorvane.catalogue.json,
    written at build time from the Linux engine's own tables; what only Windows
    knows comes from Sorvane.windows.psd1. Both lie beside this script.

    Each reading of the system is one small Lire-* function; the rules are
    plain functions of what those return. Dot-sourced, the script only defines
    its functions, so that tests can replace the readings.
.PARAMETER SansPause
    Never wait for Enter at the end.
.PARAMETER DossierSortie
    Where the two reports go; the Desktop folder of the user by default.
.PARAMETER Langue
    fr or en.
#>
[CmdletBinding()]
param(
    [switch]$SansPause,
    [string]$DossierSortie,
    [ValidateSet('fr', 'en')]
    [string]$Langue = 'fr'
)

$script:DUREE_ECHANTILLON = 8
$script:DELAI_CIM_S = 20
$script:DOSSIER_SCRIPT = $PSScriptRoot
$script:INVARIANT = [System.Globalization.CultureInfo]::InvariantCulture
$script:UTF8_SANS_BOM = New-Object System.Text.UTF8Encoding -ArgumentList $false

# ---------------------------------------------------------------- data

function Lire-Donnees {
    param([string]$Dossier)
    $chemin = Join-Path $Dossier 'Sorvane.catalogue.json'
    $texte = [System.IO.File]::ReadAllText($chemin, $script:UTF8_SANS_BOM)
    $script:CATALOGUE = ConvertFrom-Json -InputObject $texte
    $script:WINDOWS = Import-PowerShellDataFile -Path (Join-Path $Dossier 'Sorvane.windows.psd1')
    $script:SEUILS = $script:CATALOGUE.seuils
}

# The run's language, set once from the command line before any text.
$script:LANGUE = 'fr'

# ---------------------------------------------------------------- numbers and texts

# Rounds the exact binary value, exact ties to the even digit, as the Linux
# engine does: 2.675 is really 2.67499999... and gives 2.67. Math.Round does
# not promise that on every .NET.
function Arrondir {
    param([double]$Valeur, [int]$Places)
    if ([double]::IsNaN($Valeur) -or [double]::IsInfinity($Valeur)) { return $Valeur }
    $bits = [BitConverter]::DoubleToInt64Bits($Valeur)
    $exposant = [int](($bits -shr 52) -band 0x7FF)
    $mantisse = $bits -band 0xFFFFFFFFFFFFF
    if ($exposant -eq 0) { $exposant = 1 } else { $mantisse = $mantisse -bor 0x10000000000000 }
    # |Valeur| = mantisse x 2^puissance, exactly.
    $puissance = $exposant - 1075
    $n = [System.Numerics.BigInteger]$mantisse * [System.Numerics.BigInteger]::Pow(10, $Places)
    if ($puissance -ge 0) { $q = $n * [System.Numerics.BigInteger]::Pow(2, $puissance) }
    else {
        $diviseur = [System.Numerics.BigInteger]::Pow(2, -$puissance)
        $reste = [System.Numerics.BigInteger]::Zero
        $q = [System.Numerics.BigInteger]::DivRem($n, $diviseur, [ref]$reste)
        $comparaison = ($reste * 2).CompareTo($diviseur)
        if ($comparaison -gt 0 -or ($comparaison -eq 0 -and -not $q.IsEven)) { $q = $q + 1 }
    }
    $r = [double]$q / [Math]::Pow(10, $Places)
    if ($bits -lt 0) { $r = -$r }
    # No "-0.0" in a report.
    if ($r -eq 0) { return [double]0 }
    return [double]$r
}

# Shortest form that reads back to the same value, with at least one decimal.
function Ecrire-Decimal {
    param([double]$Valeur)
    if ([double]::IsNaN($Valeur) -or [double]::IsInfinity($Valeur)) { return '0.0' }
    $texte = $Valeur.ToString('R', $script:INVARIANT)
    if ($texte.Contains('E')) {
        $texte = $Valeur.ToString('0.0###########################', $script:INVARIANT)
    }
    if (-not $texte.Contains('.')) { $texte += '.0' }
    return $texte
}

function Texte-Valeur {
    param($Valeur)
    if ($Valeur -is [double] -or $Valeur -is [single] -or $Valeur -is [decimal]) {
        return Ecrire-Decimal ([double]$Valeur)
    }
    if ($null -eq $Valeur) { return '' }
    if ($Valeur -is [string]) { return $Valeur }
    return ([System.Convert]::ToString($Valeur, $script:INVARIANT))
}

# Replaces {0}..{n}; a placeholder without its value leaves the whole text as is.
function Formater {
    param([string]$Modele, [object[]]$Valeurs)
    if ($null -eq $Valeurs -or $Valeurs.Count -eq 0) { return $Modele }
    $sortie = New-Object System.Text.StringBuilder
    $i = 0
    while ($i -lt $Modele.Length) {
        if ($Modele[$i] -eq '{') {
            $fin = $Modele.IndexOf('}', $i)
            if ($fin -gt $i + 1 -and $fin - $i -le 8) {
                $chiffres = $Modele.Substring($i + 1, $fin - $i - 1)
                if ($chiffres -match '^[0-9]+$') {
                    $indice = [int]$chiffres
                    if ($indice -ge $Valeurs.Count) { return $Modele }
                    [void]$sortie.Append((Texte-Valeur $Valeurs[$indice]))
                    $i = $fin + 1
                    continue
                }
            }
        }
        [void]$sortie.Append($Modele[$i])
        $i++
    }
    return $sortie.ToString()
}

function Selon-Langue {
    param($Paire)
    $texte = $null
    if ($script:LANGUE -eq 'en') { $texte = $Paire.en }
    if ([string]::IsNullOrEmpty($texte)) { $texte = $Paire.fr }
    return [string]$texte
}

# The text of a key in the run's language, formatted; the key itself when unknown.
function T {
    param([string]$Cle, [object[]]$Valeurs)
    $paire = $script:CATALOGUE.textes.$Cle
    if ($null -eq $paire) { $paire = $script:WINDOWS.Textes[$Cle] }
    if ($null -eq $paire) { return $Cle }
    return Formater (Selon-Langue $paire) $Valeurs
}

# ---------------------------------------------------------------- output

function Ecrire-Sortie {
    param([string]$Ligne)
    [Console]::Out.Write($Ligne + "`n")
    [Console]::Out.Flush()
}

# "ATTENTE|<ms>|<what>" right after the progress line of a step that keeps the
# reader waiting, as the Linux engine writes it: the application's bar moves on
# meanwhile and says why.
function Ligne-Attente {
    param([long]$Millisecondes, [string]$Quoi)
    return 'ATTENTE|{0}|{1}' -f $Millisecondes, $Quoi
}

function Ecrire-Erreur {
    param([string]$Ligne)
    [Console]::Error.Write($Ligne + "`n")
    [Console]::Error.Flush()
}

# ---------------------------------------------------------------- readings of the system
# Each one reads, returns one hashtable, judges nothing, and may throw: the
# caller turns a failure into "NON EVALUE" with its reason.

function Lire-Machine {
    $systeme = Get-CimInstance -ClassName Win32_ComputerSystem
    $os = Get-CimInstance -ClassName Win32_OperatingSystem
    $processeur = @(Get-CimInstance -ClassName Win32_Processor)[0]
    $bios = $null
    try { $bios = Get-CimInstance -ClassName Win32_BIOS } catch { $bios = $null }
    $identite = [System.Security.Principal.WindowsIdentity]::GetCurrent()
    $principal = New-Object System.Security.Principal.WindowsPrincipal -ArgumentList $identite
    return @{
        NomPC          = $env:COMPUTERNAME
        Fabricant      = $systeme.Manufacturer
        Modele         = $systeme.Model
        Processeur     = $processeur.Name
        NbCoeurs       = [int]$systeme.NumberOfLogicalProcessors
        RamTotaleKo    = [long]$os.TotalVisibleMemorySize
        DateFirmware   = $(if ($null -ne $bios) { $bios.ReleaseDate } else { $null })
        NomSysteme     = $os.Caption
        VersionOS      = $os.Version
        DernierBoot    = $os.LastBootUpTime
        Administrateur = $principal.IsInRole([System.Security.Principal.WindowsBuiltInRole]::Administrator)
    }
}

# Cumulated processor time of every process, in 100 ns units, and when it was read.
function Lire-InstantaneProcessus {
    $liste = New-Object System.Collections.Generic.List[object]
    $instant = $null
    try {
        # The performance counters see every process, the system's own too,
        # without administrator rights.
        foreach ($p in Get-CimInstance -ClassName Win32_PerfRawData_PerfProc_Process) {
            if ($null -eq $instant) { $instant = [long]$p.Timestamp_Sys100NS }
            if ($p.Name -eq '_Total' -or $p.Name -eq 'Idle' -or [int]$p.IDProcess -eq 0) { continue }
            $liste.Add(@{ Nom = ($p.Name -replace '#\d+$', ''); PID = [int]$p.IDProcess; Temps = [long]$p.PercentProcessorTime })
        }
    }
    catch {
        $liste.Clear()
        $instant = [DateTime]::UtcNow.Ticks
        foreach ($p in Get-Process) {
            $temps = $p.TotalProcessorTime
            if ($null -eq $temps) { continue }
            $liste.Add(@{ Nom = $p.ProcessName; PID = [int]$p.Id; Temps = [long]$temps.Ticks })
        }
    }
    return @{ Instant = $instant; Processus = $liste }
}

function Attendre-Echantillon {
    param([int]$Secondes)
    Start-Sleep -Seconds $Secondes
}

function Lire-Memoire {
    $os = Get-CimInstance -ClassName Win32_OperatingSystem
    $taille = 0L
    $utilise = 0L
    foreach ($f in @(Get-CimInstance -ClassName Win32_PageFileUsage)) {
        $taille += [long]$f.AllocatedBaseSize * 1024
        $utilise += [long]$f.CurrentUsage * 1024
    }
    return @{
        DisponibleKo       = [long]$os.FreePhysicalMemory
        EngageKo           = [long]$os.TotalVirtualMemorySize - [long]$os.FreeVirtualMemory
        EchangeTailleKo    = $taille
        EchangeUtiliseKo   = $utilise
    }
}

# The processes of the known browsers: program file name, memory of its own
# (the private working set, as the Task Manager counts it) and command line.
function Lire-ProcessusNavigateurs {
    param([string[]]$Programmes)
    $prives = @{}
    foreach ($p in Get-CimInstance -ClassName Win32_PerfFormattedData_PerfProc_Process) {
        $prives[[int]$p.IDProcess] = [long]$p.WorkingSetPrivate
    }
    $liste = New-Object System.Collections.Generic.List[object]
    foreach ($p in Get-CimInstance -ClassName Win32_Process) {
        if ($Programmes -notcontains ([string]$p.Name).ToLowerInvariant()) { continue }
        $octets = $prives[[int]$p.ProcessId]
        if ($null -eq $octets) { $octets = [long]$p.WorkingSetSize }
        $liste.Add(@{ Programme = ([string]$p.Name).ToLowerInvariant(); PID = [int]$p.ProcessId; Octets = $octets; LigneCommande = [string]$p.CommandLine })
    }
    return @{ Processus = $liste }
}

# The processes of the session the analysis runs in, the person's own (the
# services' session 0 and other accounts' sessions are not theirs), whose
# program file can be read: parent, start, and the memory of their own.
function Lire-ProcessusCompte {
    $session = [System.Diagnostics.Process]::GetCurrentProcess().SessionId
    $prives = @{}
    try {
        foreach ($p in Get-CimInstance -ClassName Win32_PerfRawData_PerfProc_Process -Property IDProcess, WorkingSetPrivate) {
            $prives[[int]$p.IDProcess] = [long]$p.WorkingSetPrivate
        }
    }
    catch { $prives = @{} }
    $liste = New-Object System.Collections.Generic.List[object]
    $filtre = 'SessionId = {0}' -f [int]$session
    foreach ($p in Get-CimInstance -ClassName Win32_Process -Filter $filtre -Property ProcessId, ParentProcessId, Name, ExecutablePath, CreationDate, WorkingSetSize) {
        $chemin = [string]$p.ExecutablePath
        if ([string]::IsNullOrEmpty($chemin)) { continue }
        $octets = $prives[[int]$p.ProcessId]
        if ($null -eq $octets) { $octets = [long]$p.WorkingSetSize }
        $liste.Add(@{ PID = [int]$p.ProcessId; PPID = [int]$p.ParentProcessId; Nom = [string]$p.Name; Chemin = $chemin; Debut = $p.CreationDate; Octets = [long]$octets })
    }
    return @{ Processus = $liste }
}

# What a program file says it is, as the Task Manager shows it.
function Lire-DescriptionProgramme {
    param([string]$Chemin)
    return @{ Description = [string]([System.Diagnostics.FileVersionInfo]::GetVersionInfo($Chemin).FileDescription) }
}

# The newest boot-performance record: how long the last start took, in ms.
# Lisible is false where the account may not read the log.
function Lire-MesureDemarrage {
    try {
        $evenements = @(Get-WinEvent -FilterHashtable @{ LogName = $script:WINDOWS.Demarrage.Journal; Id = $script:WINDOWS.Demarrage.Id } -MaxEvents 1 -ErrorAction Stop)
    }
    catch [System.UnauthorizedAccessException] { return @{ Lisible = $false } }
    catch {
        if ($_.FullyQualifiedErrorId -like 'NoMatchingEventsFound*') { return @{ Lisible = $true; Evenement = $null } }
        if ($_.FullyQualifiedErrorId -like 'System.UnauthorizedAccessException*') { return @{ Lisible = $false } }
        if ($_.Exception -is [System.UnauthorizedAccessException] -or $_.Exception.InnerException -is [System.UnauthorizedAccessException]) { return @{ Lisible = $false } }
        throw
    }
    if ($evenements.Count -eq 0) { return @{ Lisible = $true; Evenement = $null } }
    $donnees = Donnees-Evenement $evenements[0]
    $instant = $evenements[0].TimeCreated
    # What delayed that start, written in the same pass.
    $retards = New-Object System.Collections.Generic.List[object]
    $filtre = @{ LogName = $script:WINDOWS.Demarrage.Journal; Id = @($script:WINDOWS.Demarrage.Retards.Keys | ForEach-Object { [int]$_ }); StartTime = $instant.AddSeconds(-60); EndTime = $instant.AddSeconds([double]$script:WINDOWS.Demarrage.FenetreRetardsS) }
    try {
        foreach ($e in @(Get-WinEvent -FilterHashtable $filtre -ErrorAction Stop)) {
            $d = Donnees-Evenement $e
            $retards.Add(@{ Id = [int]$e.Id; Nom = [string]$d['Name']; Description = [string]$d['FriendlyName']; TotalMs = [long]$d['TotalTime'] })
        }
    }
    catch { if ($_.FullyQualifiedErrorId -notlike 'NoMatchingEventsFound*') { throw } }
    return @{
        Lisible   = $true
        Evenement = @{ Instant = $instant; BootTimeMs = [long]$donnees['BootTime']; MainPathMs = [long]$donnees['MainPathBootTime']; PostBootMs = [long]$donnees['BootPostBootTime']; Retards = $retards }
    }
}

function Donnees-Evenement {
    param($Evenement)
    $donnees = @{}
    foreach ($d in ([xml]$Evenement.ToXml()).Event.EventData.Data) { $donnees[[string]$d.Name] = [string]$d.'#text' }
    return $donnees
}

# The text of a browser's settings file: the newest of its copies, bounded in
# size; nothing when none is readable.
function Lire-ReglagesNavigateur {
    param([string]$Cle, [string]$Nom)
    $meilleur = $null
    foreach ($chemin in (Chemins-Reglages $Cle $Nom)) {
        if (-not (Test-Path -LiteralPath $chemin -PathType Leaf)) { continue }
        $info = Get-Item -LiteralPath $chemin -Force
        if ($info.Length -gt $script:WINDOWS.TailleMaxReglages) { continue }
        if ($null -eq $meilleur -or $info.LastWriteTimeUtc -gt $meilleur.LastWriteTimeUtc) { $meilleur = $info }
    }
    if ($null -eq $meilleur) { return @{ Texte = $null } }
    return @{ Texte = [System.IO.File]::ReadAllText($meilleur.FullName, $script:UTF8_SANS_BOM) }
}

function Lire-RedemarrageEnAttente {
    foreach ($cle in $script:WINDOWS.ClesRedemarrage) {
        if (Test-Path -LiteralPath $cle) { return @{ Requis = $true } }
    }
    return @{ Requis = $false }
}

# Times of the System log's throttling and crash events, and how far back the
# log goes.
function Lire-EvenementsSysteme {
    param([datetime]$Depuis)
    $plus_ancien = Get-WinEvent -LogName System -MaxEvents 1 -Oldest -ErrorAction Stop
    $lire = {
        param($filtre)
        try { return @(Get-WinEvent -FilterHashtable $filtre -ErrorAction Stop) }
        catch {
            if ($_.FullyQualifiedErrorId -like 'NoMatchingEventsFound*') { return @() }
            throw
        }
    }
    $bridages = New-Object System.Collections.Generic.List[datetime]
    foreach ($e in (& $lire @{ LogName = 'System'; ProviderName = $script:WINDOWS.Bridage.Source; Id = $script:WINDOWS.Bridage.Ids; StartTime = $Depuis })) {
        $bridages.Add($e.TimeCreated)
    }
    $plantages = New-Object System.Collections.Generic.List[datetime]
    foreach ($source in $script:WINDOWS.Plantages) {
        foreach ($e in (& $lire @{ LogName = 'System'; ProviderName = $source.Source; Id = $source.Id; StartTime = $Depuis })) {
            $plantages.Add($e.TimeCreated)
        }
    }
    return @{ Debut = $plus_ancien.TimeCreated; Bridages = $bridages; Plantages = $plantages }
}

# The "maximum processor state" of the active power plan, in percent, for the
# power source in use.
function Lire-PlafondProcesseur {
    param([bool]$SurBatterie)
    $sortie = & powercfg.exe /query SCHEME_CURRENT SUB_PROCESSOR PROCTHROTTLEMAX 2>$null
    if ($LASTEXITCODE -ne 0) { throw "powercfg : code $LASTEXITCODE" }
    # The two last hexadecimal numbers are the settings on mains, then on battery,
    # whatever the language of the labels before them.
    $valeurs = @($sortie | ForEach-Object { if ($_ -match ':\s*0x([0-9a-fA-F]+)\s*$') { [Convert]::ToInt32($Matches[1], 16) } })
    if ($valeurs.Count -lt 2) { throw 'powercfg : reglage absent' }
    $indice = $valeurs.Count - 2
    if ($SurBatterie) { $indice = $valeurs.Count - 1 }
    return @{ PlafondPct = $valeurs[$indice] }
}

function Lire-EspaceSysteme {
    $lecteur = $env:SystemDrive
    $disque = Get-CimInstance -ClassName Win32_LogicalDisk -Filter ("DeviceID='{0}'" -f $lecteur)
    if ($null -eq $disque) { throw "lecteur $lecteur introuvable" }
    return @{ Lecteur = $lecteur; Taille = [double]$disque.Size; Libre = [double]$disque.FreeSpace }
}

function Lire-SanteDisques {
    $etats = New-Object System.Collections.Generic.List[string]
    foreach ($d in @(Get-PhysicalDisk)) { $etats.Add([string]$d.HealthStatus) }
    return @{ Etats = $etats }
}

# The computer's batteries: none on a desktop. Capacities in mWh; a capacity
# that cannot be read stays $null.
function Lire-Batteries {
    $batteries = @(Get-CimInstance -ClassName Win32_Battery)
    $liste = New-Object System.Collections.Generic.List[object]
    if ($batteries.Count -eq 0) { return @{ Batteries = $liste } }
    $pleines = @()
    $origines = @()
    try { $pleines = @(Get-CimInstance -Namespace root\wmi -ClassName BatteryFullChargedCapacity) } catch { $pleines = @() }
    try { $origines = @(Get-CimInstance -Namespace root\wmi -ClassName BatteryStaticData) } catch { $origines = @() }
    for ($i = 0; $i -lt $batteries.Count; $i++) {
        $pleine = $null
        $origine = $null
        if ($i -lt $pleines.Count) { $pleine = [long]$pleines[$i].FullChargedCapacity }
        if ($i -lt $origines.Count) { $origine = [long]$origines[$i].DesignedCapacity }
        # 1: discharging; 6 to 9: charging.
        $statut = 'Discharging'
        if (@(6, 7, 8, 9) -contains [int]$batteries[$i].BatteryStatus) { $statut = 'Charging' }
        $liste.Add(@{ Pleine = $pleine; Origine = $origine; Charge = [long]$batteries[$i].EstimatedChargeRemaining; Statut = $statut })
    }
    return @{ Batteries = $liste }
}

# The values of the Run keys with the approval value each has.
function Lire-EntreesDemarrage {
    $approbations = @{}
    $cle_approbation = 'HKCU:\' + $script:WINDOWS.CleApprobation
    if (Test-Path -LiteralPath $cle_approbation) {
        $item = Get-Item -LiteralPath $cle_approbation
        foreach ($nom in $item.GetValueNames()) {
            $approbations[$nom] = @{ Type = [string]$item.GetValueKind($nom); Donnees = $item.GetValue($nom) }
        }
    }
    $liste = New-Object System.Collections.Generic.List[object]
    foreach ($ruche in @('HKCU:\', 'HKLM:\')) {
        $cle = $ruche + $script:WINDOWS.CleRun
        if (-not (Test-Path -LiteralPath $cle)) { continue }
        $item = Get-Item -LiteralPath $cle
        foreach ($nom in $item.GetValueNames()) {
            if ($nom -eq '') { continue }
            $liste.Add(@{ Nom = $nom; Commande = [string]$item.GetValue($nom); Approbation = $approbations[$nom] })
        }
    }
    return @{ Entrees = $liste }
}

# ---------------------------------------------------------------- rules

function Nouveau-Constat {
    param([int]$Gravite, [string]$Regle, [string]$Titre, [string]$Explication, [string]$Action, [string]$Technique)
    return @{ Gravite = $Gravite; Regle = $Regle; Titre = $Titre; Explication = $Explication; Action = $Action; Technique = $Technique; Ou = '' }
}

function Calculer-Mesures {
    param($Avant, $Apres, [int]$Coeurs)
    $ecoule = [Math]::Max(($Apres.Instant - $Avant.Instant) / 1e7, 0.1)
    $temps_avant = @{}
    foreach ($p in $Avant.Processus) { $temps_avant[$p.PID] = $p.Temps }
    $mesures = New-Object System.Collections.Generic.List[object]
    foreach ($p in ($Apres.Processus | Sort-Object -Property { $_.PID })) {
        if (-not $temps_avant.ContainsKey($p.PID)) { continue }
        $ticks = [Math]::Max($p.Temps - $temps_avant[$p.PID], 0)
        $pct = Arrondir ($ticks / 1e7 / $ecoule * 100.0) 1
        if ($pct -gt 0.5) {
            $mesures.Add(@{ Nom = $p.Nom; PID = $p.PID; PctUnCoeur = $pct; PctMachine = (Arrondir ($pct / [Math]::Max($Coeurs, 1)) 1) })
        }
    }
    # Stable, most active first.
    $triees = New-Object System.Collections.Generic.List[object]
    $i = 0
    foreach ($m in ($mesures | ForEach-Object { @{ M = $_; I = ($i++) } } | Sort-Object -Property @{ Expression = { $_.M.PctUnCoeur }; Descending = $true }, @{ Expression = { $_.I }; Ascending = $true })) {
        $triees.Add($m.M)
    }
    return , $triees
}

function Trouver-Composant {
    param([string]$Nom)
    foreach ($c in $script:WINDOWS.Composants) { if ($c.Nom -ceq $Nom) { return $c } }
    return $null
}

function Ligne-TechniqueProcessus {
    param($M, [bool]$AvecMachine)
    $ligne = '{0} (PID {1}) : {2}% d''un coeur' -f $M.Nom, $M.PID, (Ecrire-Decimal $M.PctUnCoeur)
    if ($AvecMachine) { $ligne += ', {0}% machine' -f (Ecrire-Decimal $M.PctMachine) }
    return $ligne
}

function Juger-Processus {
    param($Mesures)
    $constats = New-Object System.Collections.Generic.List[object]
    $vus = New-Object 'System.Collections.Generic.HashSet[string]' -ArgumentList ([System.StringComparer]::Ordinal)
    foreach ($m in $Mesures) {
        # Only the most active process of each name is judged.
        if (-not $vus.Add($m.Nom)) { continue }
        $composant = Trouver-Composant $m.Nom
        if ($null -ne $composant) {
            if ($m.PctUnCoeur -ge $script:SEUILS.fantome_pct) {
                $libelle = $composant.fr
                if ($script:LANGUE -eq 'en') { $libelle = $composant.en }
                $constats.Add((Nouveau-Constat 3 'R1-processus-bloque' (T 'R1.bloque.titre') (T 'R1.bloque.explication' @($libelle, $m.PctUnCoeur)) (T 'R1.bloque.action') (Ligne-TechniqueProcessus $m $true)))
            }
        }
        elseif ($script:WINDOWS.Temporaires -ccontains $m.Nom) {
            if ($m.PctUnCoeur -ge $script:SEUILS.temporaire_pct) {
                $constats.Add((Nouveau-Constat 1 'R1-activite-normale' (T 'R1.normale.titre') (T 'R1.normale.explication' @($m.Nom)) (T 'R1.normale.action') (Ligne-TechniqueProcessus $m $false)))
            }
        }
        elseif ($m.PctUnCoeur -ge $script:SEUILS.inconnu_pct) {
            $constats.Add((Nouveau-Constat 2 'R1-gros-consommateur' (T 'R1.inconnu.titre') (T 'R1.inconnu.explication' @($m.Nom, $m.PctUnCoeur)) (T 'windows.R1.inconnu.action') (Ligne-TechniqueProcessus $m $true)))
        }
    }
    return , $constats
}

function Juger-Memoire {
    param($Etat, [double]$RamTotale)
    $r = @{ RamLibreGo = (Arrondir ($Etat.DisponibleKo / 1024.0 / 1024.0) 2); PctRamLibre = 0; Constats = (New-Object System.Collections.Generic.List[object]) }
    $commit = Arrondir ($Etat.EngageKo / 1024.0 / 1024.0) 2
    if ($RamTotale -gt 0) { $r.PctRamLibre = Arrondir (100.0 * $r.RamLibreGo / $RamTotale) 0 }
    if ($RamTotale -gt 0 -and $r.PctRamLibre -lt $script:SEUILS.memoire_libre_min_pct) {
        $r.Constats.Add((Nouveau-Constat 3 'R2-memoire-saturee' (T 'R2.saturee.titre') (T 'R2.saturee.explication' @($r.RamLibreGo, $RamTotale)) (T 'R2.saturee.action') ('RAM disponible {0} Go / {1} Go ({2}%)' -f (Ecrire-Decimal $r.RamLibreGo), (Ecrire-Decimal $RamTotale), (Ecrire-Decimal $r.PctRamLibre))))
    }
    # The overflow the texts speak of must really be going to the page file.
    $sur_le_disque = $Etat.EchangeTailleKo -gt 0 -and $Etat.EchangeUtiliseKo -gt 0 -and $r.PctRamLibre -lt $script:SEUILS.echange_disponible_max_pct
    if ($RamTotale -gt 0 -and $commit -gt $RamTotale -and $sur_le_disque) {
        $r.Constats.Add((Nouveau-Constat 2 'R2-swap-actif' (T 'R2.swap.titre') (T 'R2.swap.explication' @($commit, $RamTotale)) (T 'R2.swap.action') ('Commit {0} Go > RAM physique {1} Go' -f (Ecrire-Decimal $commit), (Ecrire-Decimal $RamTotale))))
    }
    return $r
}

function Eco-EtatLocal {
    param([string]$Texte)
    try { $d = ConvertFrom-Json -InputObject $Texte -ErrorAction Stop } catch { return 'inconnu' }
    if ($null -eq $d -or $null -eq $d.performance_tuning) { return 'inconnu' }
    $economie = $d.performance_tuning.high_efficiency_mode
    if ($null -eq $economie) { return 'inconnu' }
    $etat = $economie.state
    if ($etat -is [int] -or $etat -is [long]) {
        if ($etat -eq 0) { return 'inactif' } else { return 'actif' }
    }
    $actif = $economie.enabled
    if ($actif -is [bool]) {
        if ($actif) { return 'actif' } else { return 'inactif' }
    }
    return 'inconnu'
}

function Eco-Preferences {
    param([string]$Texte)
    if ($Texte -match '"high_efficiency_mode"\s*:\s*\{[^{}]*"state"\s*:\s*(\d+)') {
        if ($Matches[1] -match '^0+$') { return 'inactif' } else { return 'actif' }
    }
    if ($Texte -match '"high_efficiency_mode_enabled"\s*:\s*(true|false)') {
        if ($Matches[1] -eq 'true') { return 'actif' } else { return 'inactif' }
    }
    # An absent setting is the browser's default, never "off".
    return 'inconnu'
}

function Eco-Firefox {
    param([string]$Texte)
    if ($Texte -cmatch 'browser\.tabs\.unloadOnLowMemory["''\s,]+false') { return 'inactif' }
    if ($Texte -cmatch 'browser\.tabs\.unloadOnLowMemory["''\s,]+true') { return 'actif' }
    return 'inconnu'
}

# The settings files of a browser, where Windows keeps them.
function Chemins-Reglages {
    param([string]$Cle, [string]$Nom)
    $profil = $script:WINDOWS.Profils[$Cle]
    if ($null -eq $profil) { return @() }
    $base = [Environment]::GetEnvironmentVariable($profil.Base)
    if ([string]::IsNullOrEmpty($base)) { return @() }
    $dossier = Join-Path $base $profil.Dossier
    # Opera keeps its one profile in that folder itself.
    if ($Nom -eq 'Local State' -or $Cle -eq 'opera') { return @(Join-Path $dossier $Nom) }
    if (-not (Test-Path -LiteralPath $dossier -PathType Container)) { return @() }
    return @(Get-ChildItem -LiteralPath $dossier -Directory -Force -ErrorAction SilentlyContinue |
        Where-Object { -not $_.Name.StartsWith('.') } |
        ForEach-Object { Join-Path $_.FullName $Nom })
}

function Economie-Memoire {
    param([string]$Cle)
    if ($Cle -eq 'firefox') {
        $texte = (Lire-ReglagesNavigateur $Cle 'prefs.js').Texte
        if ($null -eq $texte) { return 'inconnu' }
        return Eco-Firefox $texte
    }
    # The memory saver is a setting of the whole browser, kept in Local State;
    # the profiles' Preferences held it in older versions.
    $etat_local = (Lire-ReglagesNavigateur $Cle 'Local State').Texte
    if ($null -ne $etat_local) {
        $eco = Eco-EtatLocal $etat_local
        if ($eco -ne 'inconnu') { return $eco }
    }
    $preferences = (Lire-ReglagesNavigateur $Cle 'Preferences').Texte
    if ($null -eq $preferences) { return 'inconnu' }
    return Eco-Preferences $preferences
}

function Mesurer-Navigateurs {
    param($Processus, [double]$RamTotale)
    $mesures = New-Object System.Collections.Generic.List[object]
    foreach ($n in $script:CATALOGUE.navigateurs) {
        $programme = ([string]$n.programme_windows).ToLowerInvariant()
        # Chromium's program bears Chrome's name: the first browser takes it.
        $deja = $false
        foreach ($m in $mesures) { if ($m.Programme -eq $programme) { $deja = $true } }
        if ($deja) { continue }
        $siens = @($Processus | Where-Object { $_.Programme -eq $programme })
        if ($siens.Count -eq 0) { continue }
        $octets = 0L
        $pages = 0
        foreach ($p in $siens) {
            $octets += [long]$p.Octets
            if ($null -ne $p.LigneCommande -and $p.LigneCommande.Contains([string]$n.marqueur_page)) { $pages++ }
        }
        $mo = [long](Arrondir ($octets / 1024.0 / 1024.0) 0)
        $pct = 0L
        if ($RamTotale -gt 0) { $pct = [long](Arrondir (100.0 * ($mo / 1024.0) / $RamTotale) 0) }
        $mesures.Add(@{
                Programme = $programme; Cle = [string]$n.cle; Nom = [string]$n.nom; Reglage = [string]$n.reglage
                NbProcessus = $siens.Count; Pages = $pages; Mo = $mo; PctRam = $pct; Eco = 'inconnu'
            })
    }
    $i = 0
    $triees = New-Object System.Collections.Generic.List[object]
    foreach ($e in ($mesures | ForEach-Object { @{ M = $_; I = ($i++) } } | Sort-Object -Property @{ Expression = { $_.M.Mo }; Descending = $true }, @{ Expression = { $_.I }; Ascending = $true })) {
        $triees.Add($e.M)
    }
    return , $triees
}

function Proportion {
    param([long]$Pct)
    foreach ($p in $script:SEUILS.proportions) {
        if ($Pct -ge $p.depuis_pct) { return T $p.cle }
    }
    return T 'R10.proportion.pourcentage' @($Pct)
}

function Juger-Navigateurs {
    param($Mesures, [double]$PctRamLibre)
    $constats = New-Object System.Collections.Generic.List[object]
    foreach ($m in $Mesures) {
        if ($m.PctRam -lt $script:SEUILS.navigateur_pct) { continue }
        $part = Proportion $m.PctRam
        $go = Arrondir ($m.Mo / 1024.0) 1
        $pages = ''
        if ($m.Pages -gt 0) { $pages = T 'R10.detail_pages' @($m.Pages) }
        if ($m.Eco -eq 'actif') { $action = T 'R10.conseil.actif' @($m.Nom) }
        elseif ($m.Eco -eq 'inactif') { $action = T 'R10.conseil.inactif' @($m.Nom, $m.Reglage) }
        else { $action = T 'R10.conseil.defaut' @($m.Nom, $m.Reglage) }
        $gravite = 2
        if ($PctRamLibre -lt $script:SEUILS.navigateur_libre_probleme_pct) { $gravite = 3 }
        $technique = '{0} : {1} processus, {2} pages chargees, {3} Mo = {4}% de la RAM, economie memoire={5}' -f $m.Cle, $m.NbProcessus, $m.Pages, $m.Mo, $m.PctRam, $m.Eco
        $constats.Add((Nouveau-Constat $gravite 'R10-navigateur-gourmand' (T 'R10.titre' @($part)) (T 'R10.explication' @($m.Nom, $go, $part, $pages)) $action $technique))
    }
    return , $constats
}

function Juger-Redemarrage {
    param([bool]$Requis, [double]$JoursUptime)
    $constats = New-Object System.Collections.Generic.List[object]
    if ($Requis) {
        $constats.Add((Nouveau-Constat 3 'R3-redemarrage-requis' (T 'R3.reboot_requis.titre') (T 'R3.reboot_requis.explication') (T 'R3.reboot_requis.action') ('redemarrage en attente (registre), uptime {0} j' -f (Ecrire-Decimal $JoursUptime))))
    }
    elseif ($JoursUptime -ge $script:SEUILS.uptime_jours) {
        $constats.Add((Nouveau-Constat 2 'R3-uptime-eleve' (T 'R3.uptime.titre' @($JoursUptime)) (T 'R3.uptime.explication') (T 'R3.uptime.action') ('uptime {0} j' -f (Ecrire-Decimal $JoursUptime))))
    }
    return , $constats
}

# Events closer than `Fenetre` seconds to the first of a group count once.
function Compter-Episodes {
    param($Instants, [datetime]$Depuis, [double]$Fenetre)
    $episodes = 0
    $debut = $null
    foreach ($t in ($Instants | Sort-Object)) {
        if ($t -lt $Depuis) { continue }
        if ($null -eq $debut -or ($t - $debut).TotalSeconds -ge $Fenetre) {
            $episodes++
            $debut = $t
        }
    }
    return $episodes
}

function Juger-Bridage {
    param($NbBridages, $PlafondPct)
    $constats = New-Object System.Collections.Generic.List[object]
    if ($null -ne $NbBridages -and $NbBridages -ge $script:SEUILS.bridages_min) {
        $constats.Add((Nouveau-Constat 2 'R4-bridage-thermique' (T 'R4.bridage.titre') (T 'R4.bridage.explication' @([int]$NbBridages)) (T 'R4.bridage.action') ('journal Systeme, Kernel-Processor-Power : {0} sur 14 j' -f $NbBridages)))
    }
    if ($null -ne $PlafondPct) {
        $ratio = Arrondir ([double]$PlafondPct) 0
        if ($ratio -lt $script:SEUILS.frequence_min_pct) {
            $constats.Add((Nouveau-Constat 2 'R4-frequence-basse' (T 'R4.frequence.titre') (T 'R4.frequence.explication' @($ratio)) (T 'windows.R4.frequence.action') ('etat maximal du processeur : {0}%' -f (Ecrire-Decimal $ratio))))
        }
    }
    return , $constats
}

function Juger-Arrets {
    param([int]$NbPlantages)
    $constats = New-Object System.Collections.Generic.List[object]
    $technique = 'arrets sans extinction propre sur 30 j : {0}' -f $NbPlantages
    if ($NbPlantages -ge $script:SEUILS.plantages_probleme) {
        $constats.Add((Nouveau-Constat 3 'R5-plantages' (T 'R5.grave.titre') (T 'R5.grave.explication' @($NbPlantages)) (T 'R5.grave.action') $technique))
    }
    elseif ($NbPlantages -ge $script:SEUILS.plantages_vigilance) {
        $constats.Add((Nouveau-Constat 2 'R5-plantages' (T 'R5.leger.titre') (T 'R5.leger.explication' @($NbPlantages)) (T 'R5.leger.action') $technique))
    }
    return , $constats
}

function Juger-Disque {
    param($Espace, $EtatsSante)
    $r = @{ GoLibres = (Arrondir ($Espace.Libre / 1073741824.0) 1); PctLibre = [long]100; EtatSante = 'non_evalue'; Constats = (New-Object System.Collections.Generic.List[object]) }
    if ($Espace.Taille -gt 0) { $r.PctLibre = Arrondir (100.0 * $Espace.Libre / $Espace.Taille) 0 }
    $go = Ecrire-Decimal $r.GoLibres
    $pct = Texte-Valeur $r.PctLibre
    if ($r.PctLibre -lt $script:SEUILS.disque_plein_min_pct) {
        $taille = Arrondir ($Espace.Taille / 1073741824.0) 1
        $r.Constats.Add((Nouveau-Constat 3 'R6-disque-plein' (T 'R6.plein.titre') (T 'R6.plein.explication' @($r.GoLibres, $r.PctLibre)) (T 'R6.plein.action' @((T 'windows.cache'))) ('{0} : {1} Go libres sur {2} Go ({3}%)' -f $Espace.Lecteur, $go, (Ecrire-Decimal $taille), $pct)))
    }
    elseif ($r.PctLibre -lt $script:SEUILS.disque_limite_min_pct) {
        $r.Constats.Add((Nouveau-Constat 2 'R6-disque-limite' (T 'R6.limite.titre') (T 'R6.limite.explication' @($r.GoLibres, $r.PctLibre)) (T 'R6.limite.action') ('{0} : {1} Go libres ({2}%)' -f $Espace.Lecteur, $go, $pct)))
    }
    if ($null -ne $EtatsSante -and $EtatsSante.Count -gt 0) {
        $mauvais = @($EtatsSante | Where-Object { $_ -ne 'Healthy' -and $_ -ne '0' })
        $inconnus = @($mauvais | Where-Object { $_ -eq 'Unknown' -or $_ -eq '' -or $_ -eq '5' })
        $degrades = @($mauvais | Where-Object { $inconnus -notcontains $_ })
        if ($degrades.Count -gt 0) {
            $r.EtatSante = 'degrade'
            $r.Constats.Add((Nouveau-Constat 3 'R6-disque-sante' (T 'R6.sante.titre') (T 'R6.sante.explication' @($degrades[0])) (T 'R6.sante.action') ('Get-PhysicalDisk : {0}' -f ($EtatsSante -join ', '))))
        }
        elseif ($inconnus.Count -eq 0) { $r.EtatSante = 'ok' }
    }
    return $r
}

function Juger-Batterie {
    param($B)
    $r = @{ Usure = $null; Constats = (New-Object System.Collections.Generic.List[object]) }
    if ($null -ne $B.Pleine -and $B.Pleine -ne 0 -and $null -ne $B.Origine -and $B.Origine -gt 0) {
        $r.Usure = Arrondir (100.0 * (1.0 - [double]$B.Pleine / [double]$B.Origine)) 0
    }
    if ($null -ne $r.Usure -and $r.Usure -ge $script:SEUILS.usure_batterie_pct) {
        $r.Constats.Add((Nouveau-Constat 2 'R7-batterie-usee' (T 'R7.usee.titre') (T 'R7.usee.explication' @(100.0 - $r.Usure)) (T 'R7.usee.action') ('usure batterie : {0}%' -f (Ecrire-Decimal $r.Usure))))
    }
    elseif ($null -eq $r.Usure -and $null -ne $B.Charge -and $B.Charge -le $script:SEUILS.batterie_vide_max_pct -and $B.Statut -ne 'Charging') {
        $r.Constats.Add((Nouveau-Constat 3 'R7-batterie-usee' (T 'R7.hs.titre') (T 'R7.hs.explication' @([long]$B.Charge)) (T 'R7.hs.action') ('capacite actuelle {0}%, statut {1}, usure non mesurable' -f $B.Charge, $B.Statut)))
    }
    return $r
}

# Several batteries drain one after the other: judged together, on their
# summed capacities.
function Juger-Batteries {
    param($Batteries)
    if ($Batteries.Count -eq 0) { return @{ Usure = $null; Constats = (New-Object System.Collections.Generic.List[object]) } }
    if ($Batteries.Count -eq 1) { return Juger-Batterie $Batteries[0] }
    $ensemble = @{ Pleine = $null; Origine = $null; Charge = $null; Statut = $Batteries[0].Statut }
    $toutes = $true
    foreach ($b in $Batteries) { if (-not ($b.Pleine -gt 0 -and $b.Origine -gt 0)) { $toutes = $false } }
    if ($toutes) {
        $ensemble.Pleine = [long]($Batteries | Measure-Object -Property Pleine -Sum).Sum
        $ensemble.Origine = [long]($Batteries | Measure-Object -Property Origine -Sum).Sum
    }
    $charges = @($Batteries | Where-Object { $null -ne $_.Charge } | ForEach-Object { [double]$_.Charge })
    if ($charges.Count -gt 0) { $ensemble.Charge = [long](Arrondir (($charges | Measure-Object -Sum).Sum / $charges.Count) 0) }
    foreach ($b in $Batteries) { if ($b.Statut -eq 'Charging') { $ensemble.Statut = 'Charging' } }
    return Juger-Batterie $ensemble
}

# The last part of a Windows path, whatever system reads it.
function Nom-DeFichier {
    param([string]$Chemin)
    return $Chemin.Substring($Chemin.LastIndexOfAny([char[]]@('\', '/')) + 1)
}

# The processes of one program file under its topmost ancestor running the
# same file make one application: two windows started apart stay two. A parent
# that started after its child is a later process under a reused number.
function Regrouper-Applications {
    param($Processus, $Mesures)
    $par_pid = @{}
    foreach ($p in $Processus) { $par_pid[[int]$p.PID] = $p }
    $pct = @{}
    foreach ($m in $Mesures) { $pct[[int]$m.PID] = [double]$pct[[int]$m.PID] + [double]$m.PctUnCoeur }
    $groupes = @{}
    foreach ($p in $Processus) {
        $programme = ([string]$p.Chemin).ToLowerInvariant()
        if ($programme -eq '') { continue }
        $racine = $p
        $chaine = New-Object System.Collections.Generic.List[object]
        $chaine.Add($p)
        for ($n = 0; $n -lt 64; $n++) {
            $parent = $par_pid[[int]$racine.PPID]
            if ($null -eq $parent -or ([string]$parent.Chemin).ToLowerInvariant() -ne $programme) { break }
            if ($null -ne $parent.Debut -and $null -ne $racine.Debut -and $parent.Debut -gt $racine.Debut) { break }
            # Parents in a loop: its smallest number stands for all of it,
            # from wherever the walk came in.
            $deja = $chaine.IndexOf($parent)
            if ($deja -ge 0) {
                $racine = $parent
                for ($k = $deja; $k -lt $chaine.Count; $k++) { if ([int]$chaine[$k].PID -lt [int]$racine.PID) { $racine = $chaine[$k] } }
                break
            }
            $racine = $parent
            $chaine.Add($parent)
        }
        $cle = $programme + ':' + [string]$racine.PID
        if (-not $groupes.ContainsKey($cle)) { $groupes[$cle] = New-Object System.Collections.Generic.List[object] }
        $groupes[$cle].Add($p)
    }
    $applications = New-Object System.Collections.Generic.List[object]
    # In the order of their keys, byte for byte, whatever the language of Windows.
    $cles = [string[]]@($groupes.Keys)
    [Array]::Sort($cles, [StringComparer]::Ordinal)
    foreach ($cle in $cles) {
        $membres = $groupes[$cle]
        $pids = @($membres | ForEach-Object { [int]$_.PID })
        # The main process: the first whose parent is outside the application.
        $principal = $null
        foreach ($p in $membres) {
            if ($pids -contains [int]$p.PPID -and [int]$p.PPID -ne [int]$p.PID) { continue }
            if ($null -eq $principal -or [int]$p.PID -lt [int]$principal.PID) { $principal = $p }
        }
        if ($null -eq $principal) { $principal = $membres[0] }
        $somme = 0.0
        $octets = 0L
        foreach ($p in $membres) {
            $somme += [double]$pct[[int]$p.PID]
            $octets += [Math]::Max([long]$p.Octets, 0L)
        }
        $applications.Add(@{
                Nom = $null; Id = (Nom-DeFichier ([string]$principal.Chemin)); Chemin = [string]$principal.Chemin
                PID = [int]$principal.PID; NomProcessus = ([string]$principal.Nom -replace '\.exe$', '')
                NbProcessus = $membres.Count; Pids = $pids; PctUnCoeur = (Arrondir $somme 1)
                MemoireGo = (Arrondir ($octets / 1073741824.0) 2); Onglets = $null
            })
    }
    $i = 0
    $triees = New-Object System.Collections.Generic.List[object]
    foreach ($e in ($applications | ForEach-Object { @{ A = $_; I = ($i++) } } | Sort-Object -Property @{ Expression = { $_.A.PctUnCoeur }; Descending = $true }, @{ Expression = { $_.A.MemoireGo }; Descending = $true }, @{ Expression = { $_.I }; Ascending = $true })) {
        $triees.Add($e.A)
    }
    return , $triees
}

# An application is called what its program file says it is, else by the
# file's name, as the Task Manager does.
function Nommer-Application {
    param($Application, [string]$Description)
    $nom = ([string]$Description).Trim()
    if ($nom -eq '') { $nom = $Application.Id }
    $Application.Nom = $nom
}

# A browser's application carries the pages R10 counted, when it is the only
# one of that program made of several processes.
function Compter-Onglets {
    param($Applications, $Navigateurs)
    foreach ($n in $Navigateurs) {
        $siennes = @($Applications | Where-Object { ([string]$_.Id).ToLowerInvariant() -eq $n.Programme -and $_.NbProcessus -gt 1 })
        if ($siennes.Count -eq 1) { $siennes[0].Onglets = [int]$n.Pages }
    }
}

# The processes R1's findings name, so that one program is not told twice.
function Pids-DeR1 {
    param($Constats)
    $pids = @{}
    foreach ($c in $Constats) {
        if (-not ([string]$c.Regle).StartsWith('R1-', [System.StringComparison]::Ordinal) -or $c.Gravite -lt 2) { continue }
        if ([string]$c.Technique -match '\(PID (\d+)\)') { $pids[[int]$Matches[1]] = $true }
    }
    return $pids
}

function Juger-Applications {
    param($Applications, [double]$RamTotale, $ConstatsAnterieurs)
    $constats = New-Object System.Collections.Generic.List[object]
    $deja = Pids-DeR1 $ConstatsAnterieurs
    foreach ($application in $Applications) {
        if ($application.NbProcessus -lt $script:SEUILS.application_processus_min) { continue }
        if (@($application.Pids | Where-Object { $deja.ContainsKey([int]$_) }).Count -gt 0) { continue }
        # Windows' own parts have R1's finding; closing them is never offered.
        if ($null -ne (Trouver-Composant $application.NomProcessus)) { continue }
        $processeur = $application.PctUnCoeur -ge $script:SEUILS.application_pct
        $memoire = $RamTotale -gt 0 -and 100.0 * $application.MemoireGo / $RamTotale -ge $script:SEUILS.application_memoire_pct
        if (-not $processeur -and -not $memoire) { continue }
        $cle = 'R14.explication_memoire'
        if ($processeur) { $cle = 'R14.explication' }
        # The application reads the main process back from the line, as for R1.
        $technique = '{0} (PID {1}) : {2}% d''un coeur, {3} Go, {4} processus' -f $application.NomProcessus, $application.PID, (Ecrire-Decimal $application.PctUnCoeur), (Ecrire-Decimal $application.MemoireGo), $application.NbProcessus
        $c = Nouveau-Constat 2 'R14-application-gourmande' (T 'R14.titre') (T $cle @($application.Nom, $application.PctUnCoeur, $application.MemoireGo, $application.NbProcessus)) (T 'R14.action' @($application.Nom)) $technique
        # Where a person sees it on Windows, rather than a Linux system monitor.
        $c.Ou = T 'windows.R14.ou'
        $constats.Add($c)
    }
    return , $constats
}

# The list keeps what did something during the analysis.
function Garder-Applications {
    param($Applications)
    $gardees = New-Object System.Collections.Generic.List[object]
    foreach ($application in $Applications) {
        if ($gardees.Count -ge $script:SEUILS.applications_max) { break }
        if ($application.PctUnCoeur -gt $script:SEUILS.application_listee_pct -or $application.MemoireGo -ge $script:SEUILS.application_listee_go) { $gardees.Add($application) }
    }
    return , $gardees
}

# What made the start wait, longest first, in words: what it is rather than
# its file.
function Causes-Demarrage {
    param($Retards)
    $causes = @($Retards | Where-Object { $_.TotalMs / 1000.0 -ge $script:SEUILS.cause_nommee_s -and $null -ne $script:WINDOWS.Demarrage.Retards[[int]$_.Id] })
    $i = 0
    $triees = @($causes | ForEach-Object { @{ R = $_; I = ($i++) } } | Sort-Object -Property @{ Expression = { $_.R.TotalMs }; Descending = $true }, @{ Expression = { $_.I }; Ascending = $true } | ForEach-Object { $_.R })
    $textes = New-Object System.Collections.Generic.List[string]
    foreach ($r in $triees) {
        if ($textes.Count -ge $script:SEUILS.causes_max) { break }
        $nom = ([string]$r.Description).Trim()
        if ($nom -eq '') { $nom = [string]$r.Nom }
        $textes.Add((T 'windows.R13.cause' @($nom, (Arrondir ($r.TotalMs / 1000.0) 1), (T $script:WINDOWS.Demarrage.Retards[[int]$r.Id]))))
    }
    return ($textes -join ' ; ')
}

function Secondes-Entieres {
    param([double]$Millisecondes)
    return [long](Arrondir ($Millisecondes / 1000.0) 0)
}

# The start-up line and rule R13 from the last start's record; without one,
# what can be said of the last start. Judged on the time to the desktop, the
# wait a person sees; the settling that follows is only told.
function Juger-DureeDemarrage {
    param($Lecture, $DernierBoot, [datetime]$Maintenant)
    $r = @{ Etat = 'NON EVALUE'; Mesure = ''; Constats = (New-Object System.Collections.Generic.List[object]) }
    $date = $null
    if ($DernierBoot -is [datetime]) { $date = @($DernierBoot.ToString('dd/MM/yyyy', $script:INVARIANT), $DernierBoot.ToString('HH:mm', $script:INVARIANT)) }
    $e = $null
    if ($Lecture.Ok -and $Lecture.Valeur.Lisible) { $e = $Lecture.Valeur.Evenement }
    # A record older than the last start is of an earlier one.
    if ($null -ne $e -and $null -ne $date -and $e.Instant -lt $DernierBoot) { $e = $null }
    if ($null -eq $e) {
        if ($Lecture.Ok -and $Lecture.Valeur.Lisible -and $null -ne $date -and ($Maintenant - $DernierBoot).TotalSeconds -lt $script:WINDOWS.Demarrage.DelaiMesureS) {
            $r.Mesure = T 'bilan.duree_demarrage.en_cours'
        }
        elseif ($null -eq $date) { $r.Mesure = T 'windows.duree_demarrage.inconnue' }
        elseif ($Lecture.Ok -and -not $Lecture.Valeur.Lisible) { $r.Mesure = T 'windows.duree_demarrage.reservee' $date }
        else { $r.Mesure = T 'windows.duree_demarrage.non_mesure' $date }
        return $r
    }
    $bureau = Secondes-Entieres $e.MainPathMs
    $total = Secondes-Entieres ([Math]::Max($e.BootTimeMs, $e.MainPathMs))
    if ($total -eq $bureau) { $r.Mesure = T 'windows.duree_demarrage.jusqu_bureau' @($bureau) }
    else { $r.Mesure = T 'windows.duree_demarrage.mesure' @($total, $bureau) }
    $attendu = $e.MainPathMs / 1000.0
    if ($attendu -ge $script:SEUILS.demarrage_lent_s) {
        $gravite = 2
        if ($attendu -ge $script:SEUILS.demarrage_tres_lent_s) { $gravite = 3 }
        $technique = '{0} {1} : BootTime {2} ms, MainPathBootTime {3} ms, BootPostBootTime {4} ms' -f $script:WINDOWS.Demarrage.Journal, $script:WINDOWS.Demarrage.Id, $e.BootTimeMs, $e.MainPathMs, $e.PostBootMs
        $retards = @($e.Retards | Where-Object { $null -ne $_ })
        if ($retards.Count -gt 0) { $technique += ' ; retards : ' + (@($retards | ForEach-Object { '{0} {1} {2} ms' -f $_.Id, $_.Nom, $_.TotalMs }) -join ', ') }
        $explication = T 'windows.R13.explication' @($bureau)
        $causes = Causes-Demarrage $retards
        if ($causes -ne '') { $explication += T 'R13.explication.causes' @($causes) }
        $c = Nouveau-Constat $gravite 'R13-demarrage-lent' (T 'R13.titre') $explication (T 'windows.R13.action') $technique
        $c.Ou = T 'windows.R13.ou'
        $r.Constats.Add($c)
    }
    $r.Etat = Etat-Pour @('R13-') $r.Constats
    return $r
}

# Off only by binary data whose first byte says so; no value at all is on.
function Approbation-Active {
    param($Approbation)
    if ($null -eq $Approbation) { return $true }
    if ($Approbation.Type -ne 'Binary') { return $true }
    $octets = [byte[]]$Approbation.Donnees
    if ($null -eq $octets -or $octets.Length -eq 0) { return $true }
    return $octets[0] -ne $script:WINDOWS.OctetDesactive
}

function Juger-Demarrage {
    param($Entrees)
    $nb = @($Entrees | Where-Object { Approbation-Active $_.Approbation }).Count
    $constats = New-Object System.Collections.Generic.List[object]
    if ($nb -ge $script:SEUILS.demarrage_min) {
        $constats.Add((Nouveau-Constat 2 'R8-demarrage-charge' (T 'R8.charge.titre') (T 'R8.charge.explication' @($nb)) (T 'R8.charge.action') ('cles Run utilisateur + machine actives : {0}' -f $nb)))
    }
    return @{ Nb = $nb; Constats = $constats }
}

function Juger-Refroidissement {
    param([int]$NbBridages, $NbPlantages, [double]$Charge, $Age, $ConstatsAnterieurs)
    $constats = New-Object System.Collections.Generic.List[object]
    $coupable = @($ConstatsAnterieurs | Where-Object { $_.Regle -eq 'R1-processus-bloque' }).Count -gt 0
    $plantages = $null -ne $NbPlantages -and $NbPlantages -ge $script:SEUILS.refroidissement_plantages
    $stress = $NbBridages -ge $script:SEUILS.refroidissement_bridages -or $plantages
    if (-not $stress -or $coupable -or $Charge -ge $script:SEUILS.refroidissement_charge_max_pct) { return , $constats }
    $preuve = T 'R9.physique.preuve' @($NbBridages)
    $gravite = 2
    if ($plantages) { $gravite = 3 }
    $texte_plantages = '?'
    if ($null -ne $NbPlantages) { $texte_plantages = [string]$NbPlantages }
    $texte_age = '?'
    if ($null -ne $Age) { $texte_age = Ecrire-Decimal $Age }
    $constats.Add((Nouveau-Constat $gravite 'R9-refroidissement-physique' (T 'R9.physique.titre') (T 'R9.physique.explication' @($preuve, $Charge)) (T 'R9.physique.action') ('bridages={0}, plantages={1}, charge={2}%, age={3}' -f $NbBridages, $texte_plantages, (Ecrire-Decimal $Charge), $texte_age)))
    return , $constats
}

# "ALERTE" when a finding of severity 2 or 3 starts with one of the prefixes.
function Etat-Pour {
    param([string[]]$Prefixes, $Constats)
    foreach ($c in $Constats) {
        if ($c.Gravite -lt 2) { continue }
        foreach ($p in $Prefixes) { if ($c.Regle.StartsWith($p, [System.StringComparison]::Ordinal)) { return 'ALERTE' } }
    }
    return 'OK'
}

# ---------------------------------------------------------------- the analysis

# A reading, or its failure's reason.
function Essayer {
    param([scriptblock]$Lecture)
    try { return @{ Ok = $true; Valeur = (& $Lecture) } }
    catch { return @{ Ok = $false; Raison = $_.Exception.Message } }
}

function Ajouter-Constats {
    param($A, $Constats)
    foreach ($c in $Constats) { $A.Constats.Add($c) }
}

function Date-Iso {
    param([datetime]$Date)
    $texte = $Date.ToString('yyyy-MM-ddTHH:mm:ss', $script:INVARIANT)
    $micro = [long](($Date.Ticks % 10000000) / 10)
    if ($micro -ne 0) { $texte += '.' + $micro.ToString('000000', $script:INVARIANT) }
    return $texte
}

function Etape-Identification {
    param($A)
    $A.Debut = Get-Date
    $lecture = Essayer { Lire-Machine }
    $m = @{}
    if ($lecture.Ok) { $m = $lecture.Valeur }
    $batteries = Essayer { Lire-Batteries }
    $A.Batteries = $batteries
    $A.Portable = $batteries.Ok -and $batteries.Valeur.Batteries.Count -gt 0
    $A.Coeurs = [Math]::Max([int]$m.NbCoeurs, 1)
    if ($null -eq $m.NbCoeurs) { $A.Coeurs = [Math]::Max([Environment]::ProcessorCount, 1) }
    $A.RamTotale = Arrondir ([double]$m.RamTotaleKo / 1024.0 / 1024.0) 1
    $A.Age = $null
    if ($m.DateFirmware -is [datetime]) { $A.Age = Arrondir (($A.Debut - $m.DateFirmware).TotalDays / 365.25) 1 }
    $boot = $A.Debut
    if ($m.DernierBoot -is [datetime]) { $boot = $m.DernierBoot; $A.DernierBoot = $m.DernierBoot }
    $A.JoursUptime = Arrondir (($A.Debut - $boot).TotalSeconds / 86400.0) 2
    $A.NomPC = [string]$m.NomPC
    if ([string]::IsNullOrEmpty($A.NomPC)) { $A.NomPC = [Environment]::MachineName }
    $inconnu = { param($v) if ([string]::IsNullOrWhiteSpace([string]$v)) { 'inconnu' } else { ([string]$v).Trim() } }
    $nom_systeme = [string]$m.NomSysteme
    if ([string]::IsNullOrWhiteSpace($nom_systeme)) { $nom_systeme = 'Windows' }
    $A.Machine = [ordered]@{
        NomPC          = $A.NomPC
        Fabricant      = (& $inconnu $m.Fabricant)
        Modele         = (& $inconnu $m.Modele)
        EstPortable    = [bool]$A.Portable
        Processeur     = (& $inconnu $m.Processeur)
        NbCoeurs       = [int]$A.Coeurs
        RamTotaleGo    = $A.RamTotale
        AgeMachineAns  = $A.Age
        Windows        = $nom_systeme.Trim()
        VersionOS      = ([string]$m.VersionOS).Trim()
        DernierBoot    = (Date-Iso $boot)
        UptimeJours    = $A.JoursUptime
        Administrateur = [bool]$m.Administrateur
        DateAnalyse    = [ordered]@{ DateTime = $A.Debut.ToString('dddd dd MMMM yyyy HH:mm:ss', $script:INVARIANT) }
    }
}

function Etape-Programmes {
    param($A)
    $A.Mesures = New-Object System.Collections.Generic.List[object]
    $avant = Essayer { Lire-InstantaneProcessus }
    if ($avant.Ok) {
        Ecrire-Sortie (Ligne-Attente ([long]$A.DureeEchantillon * 1000) (T 'attente.programmes' @([int]$A.DureeEchantillon)))
        Attendre-Echantillon $A.DureeEchantillon
        $apres = Essayer { Lire-InstantaneProcessus }
    }
    else { $apres = $avant }
    if (-not $apres.Ok) {
        $A.Erreurs.programmes = $apres.Raison
        $A.ChargeTotale = 0.0
        return
    }
    $toutes = Calculer-Mesures $avant.Valeur $apres.Valeur $A.Coeurs
    $A.ToutesMesures = $toutes
    # Every measure is judged; the document keeps the most active.
    Ajouter-Constats $A (Juger-Processus $toutes)
    for ($i = 0; $i -lt [Math]::Min($toutes.Count, [int]$script:SEUILS.mesures_max); $i++) { $A.Mesures.Add($toutes[$i]) }
    $somme = 0.0
    foreach ($m in $A.Mesures) { $somme += $m.PctUnCoeur }
    $A.ChargeTotale = Arrondir ($somme / $A.Coeurs) 1
}

function Etape-Memoire {
    param($A)
    $lecture = Essayer { Lire-Memoire }
    $A.RamLibreGo = 0.0
    $A.PctRamLibre = [long]0
    if (-not $lecture.Ok) { $A.Erreurs.memoire = $lecture.Raison; return }
    $r = Juger-Memoire $lecture.Valeur $A.RamTotale
    $A.RamLibreGo = $r.RamLibreGo
    $A.PctRamLibre = $r.PctRamLibre
    if ($A.RamTotale -le 0) { $A.PctRamLibre = [long]0 }
    Ajouter-Constats $A $r.Constats
}

function Etape-Navigateur {
    param($A)
    $A.Navigateurs = New-Object System.Collections.Generic.List[object]
    $programmes = @($script:CATALOGUE.navigateurs | ForEach-Object { ([string]$_.programme_windows).ToLowerInvariant() })
    $lecture = Essayer { Lire-ProcessusNavigateurs -Programmes $programmes }
    if (-not $lecture.Ok) { $A.Erreurs.navigateur = $lecture.Raison; return }
    $A.Navigateurs = Mesurer-Navigateurs $lecture.Valeur.Processus $A.RamTotale
    foreach ($m in $A.Navigateurs) {
        $cle = $m.Cle
        $eco = Essayer { Economie-Memoire -Cle $cle }
        if ($eco.Ok) { $m.Eco = $eco.Valeur }
    }
    $pct_libre = [double]$A.PctRamLibre
    if ($A.Erreurs.ContainsKey('memoire')) { $pct_libre = 100.0 }
    Ajouter-Constats $A (Juger-Navigateurs $A.Navigateurs $pct_libre)
    Etape-Applications $A
}

# Applications are judged once R1 has spoken of single processes.
function Etape-Applications {
    param($A)
    $lecture = Essayer { Lire-ProcessusCompte }
    if (-not $lecture.Ok) { return }
    $applications = Regrouper-Applications $lecture.Valeur.Processus $A.ToutesMesures
    $descriptions = @{}
    foreach ($application in $applications) {
        $chemin = $application.Chemin.ToLowerInvariant()
        if (-not $descriptions.ContainsKey($chemin)) {
            $programme = $application.Chemin
            $description = Essayer { Lire-DescriptionProgramme -Chemin $programme }
            $descriptions[$chemin] = $(if ($description.Ok) { [string]$description.Valeur.Description } else { '' })
        }
        Nommer-Application $application $descriptions[$chemin]
    }
    Compter-Onglets $applications $A.Navigateurs
    Ajouter-Constats $A (Juger-Applications $applications $A.RamTotale $A.Constats)
    $A.Applications = Garder-Applications $applications
}

function Etape-Redemarrage {
    param($A)
    $lecture = Essayer { Lire-RedemarrageEnAttente }
    $requis = $false
    if ($lecture.Ok) { $requis = [bool]$lecture.Valeur.Requis } else { $A.Erreurs.redemarrage = $lecture.Raison }
    Ajouter-Constats $A (Juger-Redemarrage $requis $A.JoursUptime)
}

function Etape-Bridage {
    param($A)
    $maintenant = Get-Date
    $A.Journal = Essayer { Lire-EvenementsSysteme -Depuis $maintenant.AddDays(-30) }
    $A.NbBridages = 0
    $nb = $null
    $depuis = $maintenant.AddDays(-14)
    # A log that holds only a part of the 14 days would claim a clean record it
    # cannot know.
    if ($A.Journal.Ok -and $A.Journal.Valeur.Debut -le $depuis) {
        $nb = Compter-Episodes $A.Journal.Valeur.Bridages $depuis ([double]$script:SEUILS.episode_bridage_s)
        $A.NbBridages = $nb
    }
    else { $A.BridagesErreur = $true }
    $plafond = $null
    $sur_batterie = $A.Portable -and $A.Batteries.Ok -and @($A.Batteries.Valeur.Batteries | Where-Object { $_.Statut -ne 'Charging' }).Count -eq $A.Batteries.Valeur.Batteries.Count
    $lecture = Essayer { Lire-PlafondProcesseur -SurBatterie $sur_batterie }
    if ($lecture.Ok) { $plafond = $lecture.Valeur.PlafondPct }
    Ajouter-Constats $A (Juger-Bridage $nb $plafond)
}

function Etape-Arrets {
    param($A)
    $limite = (Get-Date).AddDays(-30)
    if (-not $A.Journal.Ok -or $A.Journal.Valeur.Debut -gt $limite) {
        $A.PlantagesErreur = $true
        $A.NbPlantages = $null
        return
    }
    # A crash leaves two events (the restart without shutdown, then its note):
    # they count once.
    $A.NbPlantages = Compter-Episodes $A.Journal.Valeur.Plantages $limite ([double]$script:WINDOWS.FenetrePlantageS)
    Ajouter-Constats $A (Juger-Arrets $A.NbPlantages)
}

function Etape-Disque {
    param($A)
    $A.DisqueGo = 0.0
    $A.DisquePct = 0.0
    $espace = Essayer { Lire-EspaceSysteme }
    $sante = Essayer { Lire-SanteDisques }
    $etats = $null
    if ($sante.Ok) { $etats = $sante.Valeur.Etats }
    if (-not $espace.Ok) {
        $A.Erreurs.disque_espace = $espace.Raison
        $r = Juger-Disque @{ Lecteur = ''; Taille = 1.0; Libre = 1.0 } $etats
        $A.EtatSante = $r.EtatSante
        Ajouter-Constats $A @($r.Constats | Where-Object { $_.Regle -eq 'R6-disque-sante' })
        return
    }
    $r = Juger-Disque $espace.Valeur $etats
    $A.DisqueGo = $r.GoLibres
    $A.DisquePct = $r.PctLibre
    $A.EtatSante = $r.EtatSante
    Ajouter-Constats $A $r.Constats
}

function Etape-Batterie {
    param($A)
    $A.Usure = $null
    if (-not $A.Portable) { return }
    Ecrire-Erreur '  ... Verification de la batterie'
    $r = Juger-Batteries $A.Batteries.Valeur.Batteries
    $A.Usure = $r.Usure
    Ajouter-Constats $A $r.Constats
}

function Etape-Demarrage {
    param($A)
    $A.NbDemarrage = 0
    $lecture = Essayer { Lire-EntreesDemarrage }
    if (-not $lecture.Ok) { $A.Erreurs.demarrage_auto = $lecture.Raison; return }
    $r = Juger-Demarrage $lecture.Valeur.Entrees
    $A.NbDemarrage = $r.Nb
    Ajouter-Constats $A $r.Constats
}

# What is started at login and what made the computer itself slow to start
# are one question for the person asking it.
function Etape-DureeDemarrage {
    param($A)
    $A.DureeDemarrage = Juger-DureeDemarrage (Essayer { Lire-MesureDemarrage }) $A.DernierBoot (Get-Date)
    Ajouter-Constats $A $A.DureeDemarrage.Constats
}

function Etape-Refroidissement {
    param($A)
    Ajouter-Constats $A (Juger-Refroidissement $A.NbBridages $A.NbPlantages $A.ChargeTotale $A.Age $A.Constats)
}

# System file integrity needs the administrator's tools; no reading without
# them tells anything.
function Etape-Fichiers {
    param($A)
    $A.EtatPaquets = 'non_evalue'
}

function Etape-Bilan {
    param($A)
    $A.Controles = Construire-Controles $A
}

function Construire-Controles {
    param($A)
    $lignes = New-Object System.Collections.Generic.List[object]
    $constats = $A.Constats
    $ajouter = {
        param($cle, $point, $etat, $mesure)
        $lignes.Add([ordered]@{ Cle = $cle; Point = (T $point); Etat = $etat; Mesure = $mesure })
    }
    $prefixes = { param($cle) @($script:CATALOGUE.controles.$cle) }
    $selon = { param($cle) Etat-Pour (& $prefixes $cle) $constats }
    $impossible = { param($raison) T 'windows.impossible' @($raison) }

    if ($A.Erreurs.ContainsKey('programmes')) {
        & $ajouter 'programmes' 'bilan.programmes.point' 'NON EVALUE' (& $impossible $A.Erreurs.programmes)
    }
    elseif ($A.Mesures.Count -eq 0) {
        & $ajouter 'programmes' 'bilan.programmes.point' (& $selon 'programmes') (T 'bilan.programmes.vide')
    }
    else {
        & $ajouter 'programmes' 'bilan.programmes.point' (& $selon 'programmes') (T 'bilan.programmes.top' @($A.Mesures[0].Nom, $A.Mesures[0].PctUnCoeur))
    }
    if ($A.Erreurs.ContainsKey('memoire')) {
        & $ajouter 'memoire' 'bilan.memoire.point' 'NON EVALUE' (& $impossible $A.Erreurs.memoire)
    }
    else {
        & $ajouter 'memoire' 'bilan.memoire.point' (& $selon 'memoire') (T 'bilan.memoire.mesure' @($A.RamLibreGo, $A.RamTotale, $A.PctRamLibre))
    }
    if ($A.Erreurs.ContainsKey('navigateur')) {
        & $ajouter 'navigateur' 'bilan.navigateur.point' 'NON EVALUE' (& $impossible $A.Erreurs.navigateur)
    }
    elseif ($A.Navigateurs.Count -eq 0) {
        & $ajouter 'navigateur' 'bilan.navigateur.point' 'SANS OBJET' (T 'bilan.navigateur.aucun')
    }
    else {
        $premier = $A.Navigateurs[0]
        & $ajouter 'navigateur' 'bilan.navigateur.point' (& $selon 'navigateur') (T 'bilan.navigateur.mesure' @($premier.Nom, (Arrondir ($premier.Mo / 1024.0) 1), $premier.PctRam, $premier.Pages))
        $etat = 'OK'
        if ($premier.Eco -eq 'inactif') { $etat = 'ALERTE' }
        $mesure = 'bilan.eco_navigateur.inconnu'
        if ($premier.Eco -eq 'actif') { $mesure = 'bilan.eco_navigateur.actif' }
        if ($premier.Eco -eq 'inactif') { $mesure = 'bilan.eco_navigateur.inactif' }
        & $ajouter 'eco_navigateur' 'bilan.eco_navigateur.point' $etat (T $mesure)
    }
    $etat = & $selon 'redemarrages'
    if ($A.Erreurs.ContainsKey('redemarrage') -and $etat -ne 'ALERTE') {
        & $ajouter 'redemarrages' 'bilan.redemarrage.point' 'NON EVALUE' (& $impossible $A.Erreurs.redemarrage)
    }
    else { & $ajouter 'redemarrages' 'bilan.redemarrage.point' $etat (T 'bilan.redemarrage.mesure' @($A.JoursUptime)) }
    $etat = & $selon 'chaleur'
    if ($A.BridagesErreur) {
        if ($etat -ne 'ALERTE') { $etat = 'NON EVALUE' }
        & $ajouter 'chaleur' 'bilan.chaleur.point' $etat (T 'bilan.chaleur.indetermine')
    }
    else { & $ajouter 'chaleur' 'bilan.chaleur.point' $etat (T 'bilan.chaleur.mesure' @([int]$A.NbBridages)) }
    if ($A.PlantagesErreur) { & $ajouter 'arrets' 'bilan.arrets.point' 'NON EVALUE' (T 'bilan.arrets.indetermine') }
    else { & $ajouter 'arrets' 'bilan.arrets.point' (& $selon 'arrets') (T 'bilan.arrets.mesure' @([int]$A.NbPlantages)) }
    if ($A.Erreurs.ContainsKey('disque_espace')) {
        & $ajouter 'disque_espace' 'bilan.disque_espace.point' 'NON EVALUE' (& $impossible $A.Erreurs.disque_espace)
    }
    else {
        & $ajouter 'disque_espace' 'bilan.disque_espace.point' (& $selon 'disque_espace') (T 'bilan.disque_espace.mesure' @($A.DisqueGo, $A.DisquePct))
    }
    if (@($constats | Where-Object { $_.Regle -eq 'R6-disque-sante' }).Count -gt 0) { & $ajouter 'disque_sante' 'bilan.disque_sante.point' 'ALERTE' 'SMART' }
    elseif ($A.EtatSante -eq 'ok') { & $ajouter 'disque_sante' 'bilan.disque_sante.point' 'OK' (T 'bilan.disque_sante.ok') }
    else { & $ajouter 'disque_sante' 'bilan.disque_sante.point' 'NON EVALUE' (T 'bilan.disque_sante.impossible') }
    if (-not $A.Batteries.Ok) { & $ajouter 'batterie' 'bilan.batterie.point' 'NON EVALUE' (& $impossible $A.Batteries.Raison) }
    elseif (-not $A.Portable) { & $ajouter 'batterie' 'bilan.batterie.point' 'SANS OBJET' (T 'bilan.batterie.fixe') }
    elseif ($null -ne $A.Usure) { & $ajouter 'batterie' 'bilan.batterie.point' (& $selon 'batterie') (T 'bilan.batterie.mesure' @($A.Usure, (100.0 - $A.Usure))) }
    else { & $ajouter 'batterie' 'bilan.batterie.point' 'NON EVALUE' (T 'bilan.batterie.non_mesurable' @('?')) }
    if ($A.Erreurs.ContainsKey('demarrage_auto')) {
        & $ajouter 'demarrage_auto' 'bilan.demarrage.point' 'NON EVALUE' (& $impossible $A.Erreurs.demarrage_auto)
    }
    else { & $ajouter 'demarrage_auto' 'bilan.demarrage.point' (& $selon 'demarrage_auto') (T 'bilan.demarrage.mesure' @([int]$A.NbDemarrage)) }
    $etat = 'NON EVALUE'
    if ($A.DureeDemarrage.Etat -ne 'NON EVALUE') { $etat = & $selon 'duree_demarrage' }
    & $ajouter 'duree_demarrage' 'bilan.duree_demarrage.point' $etat $A.DureeDemarrage.Mesure
    & $ajouter 'fichiers' 'bilan.paquets.point' 'NON EVALUE' (T 'windows.fichiers')
    if ($A.Erreurs.ContainsKey('programmes')) {
        & $ajouter 'charge_globale' 'bilan.charge_globale.point' 'NON EVALUE' (& $impossible $A.Erreurs.programmes)
    }
    else {
        & $ajouter 'charge_globale' 'bilan.charge_globale.point' 'INFO' (T 'bilan.charge_globale.mesure' @($A.ChargeTotale, [int]$A.DureeEchantillon))
    }
    return , $lignes
}

$script:TRAVAUX = @{
    'progres.identification'  = 'Etape-Identification'
    'progres.programmes'      = 'Etape-Programmes'
    'progres.memoire'         = 'Etape-Memoire'
    'progres.navigateur'      = 'Etape-Navigateur'
    'progres.redemarrage'     = 'Etape-Redemarrage'
    'progres.bridage'         = 'Etape-Bridage'
    'progres.arrets'          = 'Etape-Arrets'
    'progres.disque'          = 'Etape-Disque'
    'progres.batterie'        = 'Etape-Batterie'
    'progres.autodemarrage'   = @('Etape-Demarrage', 'Etape-DureeDemarrage')
    'progres.refroidissement' = 'Etape-Refroidissement'
    'progres.paquets'         = 'Etape-Fichiers'
    'progres.bilan'           = 'Etape-Bilan'
}

# The engine's steps in the engine's order: each prints its step line, then its
# progress line, then works.
function Derouler-Etapes {
    param($A)
    $etapes = @($script:CATALOGUE.etapes)
    $numero = 0
    foreach ($e in $etapes) {
        $travaux = $script:TRAVAUX[[string]$e.cle_progres]
        if ($null -eq $travaux) { throw ('etape inconnue : {0}' -f $e.cle_progres) }
        if (-not [string]::IsNullOrEmpty($e.ligne_etape)) { Ecrire-Erreur ('  ... ' + $e.ligne_etape) }
        $numero++
        Ecrire-Sortie ('PROGRES|{0}|{1}|{2}' -f $numero, $etapes.Count, (T $e.cle_progres))
        foreach ($travail in @($travaux)) { & $travail $A }
    }
}

function Nouvelle-Analyse {
    $liste = New-Object System.Collections.Generic.List[object]
    return @{
        DureeEchantillon = $script:DUREE_ECHANTILLON; Constats = $liste; Erreurs = @{}
        Mesures = (New-Object System.Collections.Generic.List[object]); Navigateurs = (New-Object System.Collections.Generic.List[object])
        ToutesMesures = (New-Object System.Collections.Generic.List[object]); Applications = (New-Object System.Collections.Generic.List[object])
        DernierBoot = $null; DureeDemarrage = @{ Etat = 'NON EVALUE'; Mesure = ''; Constats = @() }
        BridagesErreur = $false; PlantagesErreur = $false; NbBridages = 0; NbPlantages = $null; EtatSante = 'non_evalue'
        Usure = $null; NbDemarrage = 0; EtatPaquets = 'non_evalue'; ChargeTotale = 0.0; Portable = $false
        Batteries = @{ Ok = $true; Valeur = @{ Batteries = @() } }; Journal = @{ Ok = $false; Raison = '' }
    }
}

function Traitement-De {
    param([string]$Regle)
    return $script:CATALOGUE.traitements.$Regle
}

function Document-Constat {
    param($C)
    $t = Traitement-De $C.Regle
    $ou = [string]$C.Ou
    # Windows' own place to act before the catalogue's, which names Linux tools.
    if ([string]::IsNullOrEmpty($ou) -and $script:WINDOWS.OuWindows.ContainsKey([string]$C.Regle)) { $ou = T $script:WINDOWS.OuWindows[[string]$C.Regle] }
    if ([string]::IsNullOrEmpty($ou) -and $null -ne $t) { $ou = Selon-Langue $t.Ou }
    $reparation = 'NON DEFINIE'
    $cible = ''
    $confirmation = $true
    if ($null -ne $t) {
        $reparation = [string]$t.Reparation
        $cible = [string]$t.Cible
        $confirmation = [bool]$t.Confirmation
    }
    return [ordered]@{
        Gravite = [int]$C.Gravite; Regle = $C.Regle; Titre = $C.Titre; Explication = $C.Explication; Action = $C.Action
        Ou = $ou; Reparation = $reparation; Cible = $cible; Confirmation = $confirmation; Technique = $C.Technique
    }
}

function Construire-Document {
    param($A)
    $mesures = New-Object System.Collections.Generic.List[object]
    foreach ($m in $A.Mesures) {
        $mesures.Add([ordered]@{ Nom = $m.Nom; PID = [int]$m.PID; PctUnCoeur = [double]$m.PctUnCoeur; PctMachine = [double]$m.PctMachine })
    }
    # Beside the processes, the applications they make up: a key of its own, so
    # that readers of the earlier documents keep working.
    $applications = New-Object System.Collections.Generic.List[object]
    foreach ($application in $A.Applications) {
        $onglets = $null
        if ($null -ne $application.Onglets) { $onglets = [int]$application.Onglets }
        # Its processes by number: what the application matches the windows on
        # screen against.
        $pids = New-Object System.Collections.Generic.List[object]
        foreach ($p in @($application.Pids)) { if ($null -ne $p) { $pids.Add([int]$p) } }
        # No menu entry names the icon on Windows: the program file holds it.
        $applications.Add([ordered]@{
                Nom = [string]$application.Nom; Id = [string]$application.Id; Unite = ''; PID = [int]$application.PID
                Processus = [string]$application.NomProcessus; NbProcessus = [int]$application.NbProcessus
                PctUnCoeur = [double]$application.PctUnCoeur; MemoireGo = [double]$application.MemoireGo
                Icone = [string]$application.Chemin; Onglets = $onglets; Pids = $pids
            })
    }
    $redemarrage = Essayer { Lire-RedemarrageEnAttente }
    $systeme = [ordered]@{
        RamLibreGo        = [double]$A.RamLibreGo
        PctRamLibre       = $A.PctRamLibre
        # Asked again: an update may have finished during the analysis.
        RedemarrageRequis = [bool]($redemarrage.Ok -and $redemarrage.Valeur.Requis)
        Bridages14j       = [int]$A.NbBridages
        Plantages30j      = $(if ($null -eq $A.NbPlantages) { $null } else { [int]$A.NbPlantages })
        DisqueLibrePct    = $A.DisquePct
        DisqueLibreGo     = [double]$A.DisqueGo
        UsureBatterie     = $A.Usure
        NbDemarrage       = [int]$A.NbDemarrage
        ChargeTotalePct   = [double]$A.ChargeTotale
        EtatPaquets       = $A.EtatPaquets
        PaquetsAlteres    = 0
    }
    $constats = New-Object System.Collections.Generic.List[object]
    $traitement = [ordered]@{ Auto = 0; Assistee = 0; Manuelle = 0; NonDefinie = 0; ReglesADefinir = (New-Object System.Collections.Generic.List[object]) }
    $score = [ordered]@{ Problemes = 0; Vigilances = 0; Infos = 0 }
    foreach ($c in $A.Constats) {
        $d = Document-Constat $c
        $constats.Add($d)
        switch ($d.Reparation) {
            'AUTO' { $traitement.Auto++ }
            'ASSISTEE' { $traitement.Assistee++ }
            'MANUELLE' { $traitement.Manuelle++ }
            'NON DEFINIE' { $traitement.NonDefinie++; $traitement.ReglesADefinir.Add($c.Regle) }
        }
        switch ([int]$c.Gravite) {
            3 { $score.Problemes++ }
            2 { $score.Vigilances++ }
            1 { $score.Infos++ }
        }
    }
    return [ordered]@{
        Machine    = $A.Machine
        Mesures    = $mesures
        Applications = $applications
        Systeme    = $systeme
        Constats   = $constats
        Controles  = $A.Controles
        Produit    = [ordered]@{ Nom = [string]$script:CATALOGUE.produit.Nom; Editeur = [string]$script:CATALOGUE.produit.Editeur }
        Traitement = $traitement
        Score      = $score
    }
}

# ---------------------------------------------------------------- writing

function Json-Chaine {
    param([string]$Texte)
    $sortie = New-Object System.Text.StringBuilder -ArgumentList ($Texte.Length + 2)
    [void]$sortie.Append('"')
    foreach ($c in $Texte.ToCharArray()) {
        switch ([int]$c) {
            0x22 { [void]$sortie.Append('\"'); continue }
            0x5C { [void]$sortie.Append('\\'); continue }
            0x08 { [void]$sortie.Append('\b'); continue }
            0x0C { [void]$sortie.Append('\f'); continue }
            0x0A { [void]$sortie.Append('\n'); continue }
            0x0D { [void]$sortie.Append('\r'); continue }
            0x09 { [void]$sortie.Append('\t'); continue }
            default {
                if ([int]$c -lt 0x20) { [void]$sortie.Append(('\u{0:x4}' -f [int]$c)) }
                else { [void]$sortie.Append($c) }
            }
        }
    }
    [void]$sortie.Append('"')
    return $sortie.ToString()
}

# The document's layout: two spaces a level, members in their order, numbers
# as the Linux engine writes them.
function Ecrire-Json {
    param($Valeur, [int]$Niveau = 0)
    if ($null -eq $Valeur) { return 'null' }
    if ($Valeur -is [bool]) { if ($Valeur) { return 'true' } else { return 'false' } }
    if ($Valeur -is [string]) { return Json-Chaine $Valeur }
    if ($Valeur -is [double] -or $Valeur -is [single]) { return Ecrire-Decimal ([double]$Valeur) }
    if ($Valeur -is [int] -or $Valeur -is [long] -or $Valeur -is [int16] -or $Valeur -is [byte] -or $Valeur -is [uint32] -or $Valeur -is [uint64]) {
        return ([System.Convert]::ToString($Valeur, $script:INVARIANT))
    }
    $retrait = '  ' * ($Niveau + 1)
    $fin = '  ' * $Niveau
    if ($Valeur -is [System.Collections.IDictionary]) {
        if ($Valeur.Count -eq 0) { return '{}' }
        $parties = foreach ($cle in $Valeur.Keys) { $retrait + (Json-Chaine ([string]$cle)) + ': ' + (Ecrire-Json $Valeur[$cle] ($Niveau + 1)) }
        return "{`n" + ($parties -join ",`n") + "`n" + $fin + '}'
    }
    if ($Valeur -is [System.Collections.IEnumerable]) {
        $parties = @(foreach ($element in $Valeur) { $retrait + (Ecrire-Json $element ($Niveau + 1)) })
        if ($parties.Count -eq 0) { return '[]' }
        return "[`n" + ($parties -join ",`n") + "`n" + $fin + ']'
    }
    return Json-Chaine ([string]$Valeur)
}

function Valeur-Rapport {
    param($V)
    if ($null -eq $V) { return 'None' }
    if ($V -is [bool]) { if ($V) { return 'True' } else { return 'False' } }
    return Texte-Valeur $V
}

function Completer {
    param([string]$Texte, [int]$Largeur)
    # Characters, not UTF-16 units: an accent or a sign outside the basic plane
    # counts once.
    $n = 0
    for ($i = 0; $i -lt $Texte.Length; $i++) { if (-not [char]::IsLowSurrogate($Texte[$i])) { $n++ } }
    if ($n -ge $Largeur) { return $Texte }
    return $Texte + (' ' * ($Largeur - $n))
}

function Texte-Rapport {
    param($D, [datetime]$Maintenant)
    $egal = '=' * 55
    $tiret = '-' * 55
    $l = New-Object System.Collections.Generic.List[string]
    $m = $D.Machine
    $s = $D.Score
    $l.Add($egal)
    $l.Add('  ' + $D.Produit.Nom + '  --  ' + (Selon-Langue $script:CATALOGUE.bas_ligne))
    $l.Add('  Analyse du ' + $Maintenant.ToString('dd/MM/yyyy', $script:INVARIANT) + ' a ' + $Maintenant.ToString('HH:mm', $script:INVARIANT))
    $l.Add($egal)
    $l.Add('')
    $l.Add('Machine      : ' + $m.Fabricant + ' ' + $m.Modele)
    $type = 'fixe'
    if ($m.EstPortable) { $type = 'portable' }
    $l.Add('Type         : ' + $type)
    $l.Add('Processeur   : ' + $m.Processeur + ' (' + (Valeur-Rapport $m.NbCoeurs) + ' threads)')
    $l.Add('Memoire      : ' + (Valeur-Rapport $m.RamTotaleGo) + ' Go')
    $l.Add('Systeme      : ' + $m.Windows + ' (noyau ' + $m.VersionOS + ')')
    $l.Add('Allume depuis: ' + (Valeur-Rapport $m.UptimeJours) + ' jours')
    $l.Add('Droits admin : ' + (Valeur-Rapport $m.Administrateur))
    $l.Add('')
    $l.Add($tiret)
    $l.Add('  CONSTATS : ' + $s.Problemes + ' probleme(s), ' + $s.Vigilances + ' vigilance(s), ' + $s.Infos + ' info(s)')
    $l.Add($tiret)
    $l.Add('')
    if ($D.Constats.Count -eq 0) {
        $l.Add('Aucun constat. Machine saine au moment de l''analyse.')
        $l.Add('')
    }
    else {
        $i = 0
        $tries = $D.Constats | ForEach-Object { @{ C = $_; I = ($i++) } } |
            Sort-Object -Property @{ Expression = { $_.C.Gravite }; Descending = $true }, @{ Expression = { $_.I }; Ascending = $true }
        foreach ($e in $tries) {
            $c = $e.C
            $marque = '[INFO]'
            if ($c.Gravite -eq 3) { $marque = '[PROBLEME]' } elseif ($c.Gravite -eq 2) { $marque = '[VIGILANCE]' }
            $l.Add($marque + ' ' + $c.Titre + '   (' + $c.Regle + ')')
            $l.Add('  Explication : ' + $c.Explication)
            $l.Add('  Action      : ' + $c.Action)
            if (-not [string]::IsNullOrEmpty($c.Ou)) { $l.Add('  Ou          : ' + $c.Ou) }
            $l.Add('  Technique   : ' + $c.Technique)
            $l.Add('')
        }
    }
    if ($null -ne $D.Applications -and $D.Applications.Count -gt 0) {
        $l.Add($tiret)
        $l.Add('  APPLICATIONS PENDANT LA MESURE')
        $l.Add($tiret)
        $l.Add('')
        foreach ($a in $D.Applications) {
            $l.Add((Completer $a.Nom 34) + ' ' + (Valeur-Rapport $a.PctUnCoeur) + '% d''un coeur, ' + (Valeur-Rapport $a.MemoireGo) + ' Go, ' + (Valeur-Rapport $a.NbProcessus) + ' processus')
        }
        $l.Add('')
    }
    $l.Add($tiret)
    $l.Add('  CE QUI A ETE CONTROLE')
    $l.Add($tiret)
    $l.Add('')
    $signes = @{ 'OK' = '[ OK ]'; 'ALERTE' = '[ !  ]'; 'INFO' = '[ i  ]'; 'SANS OBJET' = '[ -  ]' }
    foreach ($c in $D.Controles) {
        $signe = $signes[[string]$c.Etat]
        if ($null -eq $signe) { $signe = '[ ?  ]' }
        $l.Add((Completer $signe 12) + (Completer $c.Point 34) + ' ' + $c.Mesure)
    }
    $l.Add('')
    $l.Add('Cette analyse n''a rien modifie sur l''ordinateur.')
    $l.Add($D.Produit.Nom + '  --  ' + $D.Produit.Editeur)
    return ($l -join "`n")
}

function Dossier-Bureau {
    $bureau = [Environment]::GetFolderPath('Desktop')
    if ([string]::IsNullOrEmpty($bureau)) { $bureau = Join-Path $HOME 'Desktop' }
    return $bureau
}

# One whole run; returns the exit status.
function Invoke-Sorvane {
    param([switch]$SansPause, [string]$DossierSortie, [string]$Langue = 'fr', [string]$DossierScript = $script:DOSSIER_SCRIPT)
    # A management service that does not answer must not hold the analysis:
    # the application gives up on it after a few minutes.
    $PSDefaultParameterValues = @{ 'Get-CimInstance:OperationTimeoutSec' = $script:DELAI_CIM_S }
    try {
        Lire-Donnees $DossierScript
    }
    catch {
        Ecrire-Erreur ('Sorvane.ps1: erreur : catalogue illisible a cote du script : {0}' -f $_.Exception.Message)
        return 1
    }
    $script:LANGUE = $Langue
    $dossier = $DossierSortie
    if ([string]::IsNullOrEmpty($dossier)) { $dossier = Dossier-Bureau }
    try {
        [void][System.IO.Directory]::CreateDirectory($dossier)
    }
    catch {
        Ecrire-Erreur ('Sorvane.ps1: impossible de creer le dossier {0} : {1}' -f $dossier, $_.Exception.Message)
        return 1
    }
    try {
        $A = Nouvelle-Analyse
        Derouler-Etapes $A
        $document = Construire-Document $A
        $maintenant = Get-Date
        $base = 'Diagnostic-' + $A.NomPC + '-' + $maintenant.ToString('yyyy-MM-dd_HHmm', $script:INVARIANT)
        $chemin_texte = Join-Path $dossier ($base + '.txt')
        [System.IO.File]::WriteAllText($chemin_texte, (Texte-Rapport $document $maintenant), $script:UTF8_SANS_BOM)
        [System.IO.File]::WriteAllText((Join-Path $dossier ($base + '.json')), (Ecrire-Json $document), $script:UTF8_SANS_BOM)
        Ecrire-Sortie ('Rapport enregistre : ' + $chemin_texte)
        if (-not $SansPause -and -not [Console]::IsInputRedirected) {
            [Console]::Out.Write('Appuyez sur Entree pour fermer...')
            [Console]::Out.Flush()
            [void][Console]::In.ReadLine()
        }
        return 0
    }
    catch {
        Ecrire-Erreur ('Sorvane.ps1: erreur inattendue : {0}' -f $_.Exception.Message)
        return 1
    }
}

# Dot-sourced (by the tests), the script only defines its functions.
if ($MyInvocation.InvocationName -ne '.') {
    # The application reads the progress lines as UTF-8, whatever the console's
    # code page.
    try { [Console]::OutputEncoding = $script:UTF8_SANS_BOM } catch { }
    exit (Invoke-Sorvane -SansPause:$SansPause -DossierSortie $DossierSortie -Langue $Langue)
}
