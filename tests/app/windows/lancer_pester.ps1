# Runs one Pester test file and ends with its verdict:
#   lancer_pester.ps1 PESTER.psd1 FICHIER.Tests.ps1
param(
    [Parameter(Mandatory = $true)][string]$Pester,
    [Parameter(Mandatory = $true)][string]$Fichier
)
$ErrorActionPreference = 'Stop'
Import-Module $Pester -MinimumVersion 5.0
$configuration = New-PesterConfiguration
$configuration.Run.Path = $Fichier
$configuration.Run.Exit = $true
$configuration.Output.Verbosity = 'Detailed'
$configuration.Output.RenderMode = 'Plaintext'
Invoke-Pester -Configuration $configuration
