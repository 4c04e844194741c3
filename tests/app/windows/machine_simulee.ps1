# A Windows machine made of a situation file (situations/*.json): every
# reading of Sorvane.ps1 answered from it, nothing asked of the system. The
# Pester tests install these answers as mocks; lancer_simule.ps1 puts them in
# place of the readings for a whole run in a child process.

function Charger-Situation {
    param([string]$Chemin)
    $script:MACHINE_SIMULEE = [System.IO.File]::ReadAllText($Chemin) | ConvertFrom-Json
    $script:NB_INSTANTANES = 0
}

function Simule-Machine {
    $m = $script:MACHINE_SIMULEE.machine
    $maintenant = Get-Date
    return @{
        NomPC = $m.NomPC; Fabricant = $m.Fabricant; Modele = $m.Modele; Processeur = $m.Processeur
        NbCoeurs = [int]$m.NbCoeurs; RamTotaleKo = [long]$m.RamTotaleKo
        DateFirmware = $maintenant.AddDays(-[double]$m.AgeFirmwareJours); NomSysteme = $m.NomSysteme
        VersionOS = $m.VersionOS; DernierBoot = $maintenant.AddDays(-[double]$m.UptimeJours)
        Administrateur = [bool]$m.Administrateur
    }
}

# Before and after an 8-second wait, in turn: each process used its share of
# one core over those 8 seconds.
function Simule-InstantaneProcessus {
    $apres = ($script:NB_INSTANTANES % 2) -eq 1
    $script:NB_INSTANTANES++
    $liste = New-Object System.Collections.Generic.List[object]
    foreach ($p in $script:MACHINE_SIMULEE.processus) {
        $temps = 0L
        if ($apres) { $temps = [long]([double]$p.PctUnCoeur / 100.0 * 8e7) }
        $liste.Add(@{ Nom = $p.Nom; PID = [int]$p.PID; Temps = $temps })
    }
    $instant = 0L
    if ($apres) { $instant = [long]8e7 }
    return @{ Instant = $instant; Processus = $liste }
}

function Simule-Memoire {
    $m = $script:MACHINE_SIMULEE.memoire
    return @{ DisponibleKo = [long]$m.DisponibleKo; EngageKo = [long]$m.EngageKo; EchangeTailleKo = [long]$m.EchangeTailleKo; EchangeUtiliseKo = [long]$m.EchangeUtiliseKo }
}

function Simule-ProcessusNavigateurs {
    $liste = New-Object System.Collections.Generic.List[object]
    foreach ($p in $script:MACHINE_SIMULEE.navigateurs) {
        $liste.Add(@{ Programme = $p.Programme.ToLowerInvariant(); PID = [int]$p.PID; Octets = [long]$p.Octets; LigneCommande = $p.LigneCommande })
    }
    return @{ Processus = $liste }
}

function Simule-ReglagesNavigateur {
    param([string]$Cle, [string]$Nom)
    $reglages = $script:MACHINE_SIMULEE.reglages.$Cle
    if ($null -eq $reglages) { return @{ Texte = $null } }
    return @{ Texte = $reglages.$Nom }
}

function Simule-EvenementsSysteme {
    $j = $script:MACHINE_SIMULEE.journal
    $maintenant = Get-Date
    $bridages = @($j.BridagesS | ForEach-Object { $maintenant.AddSeconds(-[double]$_) })
    $plantages = @($j.PlantagesS | ForEach-Object { $maintenant.AddSeconds(-[double]$_) })
    return @{ Debut = $maintenant.AddDays(-[double]$j.DebutJours); Bridages = $bridages; Plantages = $plantages }
}

function Simule-Batteries {
    $liste = New-Object System.Collections.Generic.List[object]
    foreach ($b in $script:MACHINE_SIMULEE.batteries) {
        $liste.Add(@{ Pleine = [long]$b.Pleine; Origine = [long]$b.Origine; Charge = [long]$b.Charge; Statut = $b.Statut })
    }
    return @{ Batteries = $liste }
}

# Switched off: the byte 3 then eleven zeros, as Windows' settings write it.
function Simule-EntreesDemarrage {
    $liste = New-Object System.Collections.Generic.List[object]
    foreach ($e in $script:MACHINE_SIMULEE.demarrage) {
        $premier = 2
        if ($e.Desactive) { $premier = 3 }
        $octets = New-Object byte[] 12
        $octets[0] = [byte]$premier
        $liste.Add(@{ Nom = $e.Nom; Commande = 'C:\Programmes\' + $e.Nom + '.exe'; Approbation = @{ Type = 'Binary'; Donnees = $octets } })
    }
    return @{ Entrees = $liste }
}

# The session's processes with their program files; a start given in seconds
# before now.
function Simule-ProcessusCompte {
    $liste = New-Object System.Collections.Generic.List[object]
    $maintenant = Get-Date
    foreach ($p in $script:MACHINE_SIMULEE.programmes) {
        $debut = $null
        if ($null -ne $p.DebutS) { $debut = $maintenant.AddSeconds(-[double]$p.DebutS) }
        $liste.Add(@{ PID = [int]$p.PID; PPID = [int]$p.PPID; Nom = [string]$p.Nom; Chemin = [string]$p.Chemin; Debut = $debut; Octets = [long]$p.Octets })
    }
    return @{ Processus = $liste }
}

function Simule-DescriptionProgramme {
    param([string]$Chemin)
    $d = $script:MACHINE_SIMULEE.descriptions.($Chemin.Substring($Chemin.LastIndexOf('\') + 1))
    return @{ Description = [string]$d }
}

# The boot-performance log: unreadable, empty, or its newest record written
# that many seconds ago.
function Simule-MesureDemarrage {
    $d = $script:MACHINE_SIMULEE.demarrage_mesure
    if ($null -eq $d -or -not $d.Lisible) { return @{ Lisible = $false } }
    if ($null -eq $d.BootTime) { return @{ Lisible = $true; Evenement = $null } }
    $retards = New-Object System.Collections.Generic.List[object]
    foreach ($r in @($d.Retards)) {
        if ($null -ne $r) { $retards.Add(@{ Id = [int]$r.Id; Nom = [string]$r.Nom; Description = [string]$r.Description; TotalMs = [long]$r.TotalMs }) }
    }
    return @{
        Lisible   = $true
        Evenement = @{ Instant = (Get-Date).AddSeconds(-[double]$d.IlYAS); BootTimeMs = [long]$d.BootTime; MainPathMs = [long]$d.MainPathBootTime; PostBootMs = [long]$d.BootPostBootTime; Retards = $retards }
    }
}

# Reading -> its simulated answer.
$script:LECTURES_SIMULEES = [ordered]@{
    'Lire-Machine'               = { Simule-Machine }
    'Lire-InstantaneProcessus'   = { Simule-InstantaneProcessus }
    'Attendre-Echantillon'       = { }
    'Lire-Memoire'               = { Simule-Memoire }
    'Lire-ProcessusNavigateurs'  = { Simule-ProcessusNavigateurs }
    'Lire-ReglagesNavigateur'    = { param($Cle, $Nom) Simule-ReglagesNavigateur -Cle $Cle -Nom $Nom }
    'Lire-RedemarrageEnAttente'  = { @{ Requis = [bool]$script:MACHINE_SIMULEE.redemarrage } }
    'Lire-EvenementsSysteme'     = { Simule-EvenementsSysteme }
    'Lire-PlafondProcesseur'     = { @{ PlafondPct = [int]$script:MACHINE_SIMULEE.plafond_pct } }
    'Lire-EspaceSysteme'         = { $d = $script:MACHINE_SIMULEE.disque; @{ Lecteur = $d.Lecteur; Taille = [double]$d.Taille; Libre = [double]$d.Libre } }
    'Lire-SanteDisques'          = { @{ Etats = @($script:MACHINE_SIMULEE.sante) } }
    'Lire-Batteries'             = { Simule-Batteries }
    'Lire-EntreesDemarrage'      = { Simule-EntreesDemarrage }
    'Lire-ProcessusCompte'       = { Simule-ProcessusCompte }
    'Lire-DescriptionProgramme'  = { param($Chemin) Simule-DescriptionProgramme -Chemin $Chemin }
    'Lire-MesureDemarrage'       = { Simule-MesureDemarrage }
}
