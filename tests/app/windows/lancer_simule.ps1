# Runs Sorvane.ps1 on a simulated machine, as the application would start it:
#   lancer_simule.ps1 SORVANE.ps1 SITUATION.json -SansPause -DossierSortie D -Langue fr
# The readings of the script are replaced, everything else is the script's own.
param(
    [Parameter(Mandatory = $true, Position = 0)][string]$Script,
    [Parameter(Mandatory = $true, Position = 1)][string]$Situation,
    [switch]$SansPause,
    [string]$DossierSortie,
    [string]$Langue = 'fr'
)
# Dot-sourced, the script's own parameters take these names: keep them first.
$demande = @{ SansPause = [bool]$SansPause; DossierSortie = $DossierSortie; Langue = $Langue; Script = $Script; Situation = $Situation }
. $demande.Script
. (Join-Path $PSScriptRoot 'machine_simulee.ps1')
Charger-Situation $demande.Situation
foreach ($lecture in $script:LECTURES_SIMULEES.Keys) {
    Set-Item -Path ('function:script:' + $lecture) -Value $script:LECTURES_SIMULEES[$lecture]
}
try { [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding -ArgumentList $false } catch { }
exit (Invoke-Sorvane -SansPause:$demande.SansPause -DossierSortie $demande.DossierSortie -Langue $demande.Langue -DossierScript (Split-Path -Parent $demande.Script))
