# The scripts run under Windows PowerShell 5.1, which the application starts:
# no syntax that only PowerShell 7 reads, files with a byte-order mark (5.1
# reads a file without one in the ANSI code page), and nothing among their
# commands that could change the computer.

BeforeDiscovery {
    $script:FICHIERS = @('Sorvane.ps1', 'Surveillance.ps1', 'Sorvane.windows.psd1') | ForEach-Object { @{ Nom = $_ } }
}

BeforeAll {
    $script:DOSSIER = $env:SORVANE_DOSSIER_APPLICATION

    # The constructs of PowerShell 6 and 7 found in a syntax tree, one text each.
    function Constructions-Recentes {
        param([System.Management.Automation.Language.Ast]$Arbre)
        $trouvees = New-Object System.Collections.Generic.List[string]
        $noeuds = $Arbre.FindAll({ $true }, $true)
        foreach ($n in $noeuds) {
            $type = $n.GetType().Name
            if ($type -eq 'TernaryExpressionAst') { $trouvees.Add('ternaire') }
            if ($type -eq 'PipelineChainAst') { $trouvees.Add('&& ou ||') }
            if ($type -eq 'BinaryExpressionAst' -and [string]$n.Operator -eq 'QuestionQuestion') { $trouvees.Add('??') }
            if ($type -eq 'AssignmentStatementAst' -and [string]$n.Operator -eq 'QuestionQuestionEquals') { $trouvees.Add('??=') }
            if (($type -eq 'MemberExpressionAst' -or $type -eq 'InvokeMemberExpressionAst' -or $type -eq 'IndexExpressionAst') -and $n.NullConditional) { $trouvees.Add('?.') }
            if ($type -eq 'ScriptBlockAst' -and $null -ne $n.CleanBlock) { $trouvees.Add('clean') }
            if ($type -eq 'CommandAst' -and @('ForEach-Object', 'foreach', '%') -contains $n.GetCommandName()) {
                foreach ($e in $n.CommandElements) {
                    if ($e -is [System.Management.Automation.Language.CommandParameterAst] -and 'Parallel'.StartsWith($e.ParameterName, [StringComparison]::OrdinalIgnoreCase) -and $e.ParameterName.Length -ge 2) { $trouvees.Add('-Parallel') }
                }
            }
        }
        return $trouvees.ToArray()
    }

    function Analyser {
        param([string]$Chemin)
        $jetons = $null
        $erreurs = $null
        $arbre = [System.Management.Automation.Language.Parser]::ParseFile($Chemin, [ref]$jetons, [ref]$erreurs)
        return @{ Arbre = $arbre; Erreurs = $erreurs }
    }
}

Describe 'Les fichiers livres' {
    It '<Nom> commence par une marque d''ordre des octets UTF-8' -ForEach $FICHIERS {
        $octets = [System.IO.File]::ReadAllBytes((Join-Path $DOSSIER $Nom))
        $octets[0..2] | Should -Be @(0xEF, 0xBB, 0xBF)
    }

    It '<Nom> se lit sans erreur et sans construction plus recente que 5.1' -ForEach ($FICHIERS | Where-Object { $_.Nom -like '*.ps1' }) {
        $a = Analyser (Join-Path $DOSSIER $Nom)
        $a.Erreurs | Should -BeNullOrEmpty
        Constructions-Recentes $a.Arbre | Should -BeNullOrEmpty
    }

    It 'Sorvane.windows.psd1 se lit comme un fichier de donnees' {
        $d = Import-PowerShellDataFile -Path (Join-Path $DOSSIER 'Sorvane.windows.psd1')
        $d.Composants.Count | Should -BeGreaterThan 0
    }
}

Describe 'Le detecteur de constructions recentes' {
    # Each snippet must be caught: a walker that misses one would let it through.
    It 'reconnait <Attendu> dans <Code>' -ForEach @(
        @{ Code = '$a = $b ? 1 : 2'; Attendu = 'ternaire' }
        @{ Code = '$a = $b ?? 3'; Attendu = '??' }
        @{ Code = '$a ??= 3'; Attendu = '??=' }
        @{ Code = '${a}?.Length'; Attendu = '?.' }
        @{ Code = '${a}?.Trim()'; Attendu = '?.' }
        @{ Code = '${a}?[0]'; Attendu = '?.' }
        @{ Code = 'Get-Item x && Get-Item y'; Attendu = '&& ou ||' }
        @{ Code = 'Get-Item x || Get-Item y'; Attendu = '&& ou ||' }
        @{ Code = '1..3 | ForEach-Object -Parallel { $_ }'; Attendu = '-Parallel' }
        @{ Code = '1..3 | % -Par { $_ }'; Attendu = '-Parallel' }
        @{ Code = 'function f { process { } clean { } }'; Attendu = 'clean' }
    ) {
        $jetons = $null
        $erreurs = $null
        $arbre = [System.Management.Automation.Language.Parser]::ParseInput($Code, [ref]$jetons, [ref]$erreurs)
        Constructions-Recentes $arbre | Should -Contain $Attendu
    }

    It 'laisse passer ce que 5.1 lit' {
        $jetons = $null
        $erreurs = $null
        $code = 'if ($a) { 1 } else { 2 }; $b = @{ x = 1 }; $c = $b.x; 1..3 | ForEach-Object { $_ }; [int]::Parse("1")'
        $arbre = [System.Management.Automation.Language.Parser]::ParseInput($code, [ref]$jetons, [ref]$erreurs)
        Constructions-Recentes $arbre | Should -BeNullOrEmpty
    }
}

Describe 'Rien ne change l''ordinateur' {
    # Every command the scripts run, against the list of those that only read.
    It '<Nom> ne lance que des commandes qui lisent' -ForEach ($FICHIERS | Where-Object { $_.Nom -like '*.ps1' }) {
        $permises = @(
            'Get-CimInstance', 'Get-Process', 'Get-WinEvent', 'Get-PhysicalDisk', 'Get-Item', 'Get-ChildItem', 'Test-Path',
            'Join-Path', 'Split-Path', 'Start-Sleep', 'ConvertFrom-Json', 'Import-PowerShellDataFile', 'Get-Date',
            'Sort-Object', 'Where-Object', 'ForEach-Object', 'Measure-Object', 'New-Object', 'Add-Type', 'powercfg.exe',
            # The watcher's own temporary file, beside its state, when it could not be renamed.
            'Remove-Item'
        )
        $arbre = (Analyser (Join-Path $DOSSIER $Nom)).Arbre
        $definies = @($arbre.FindAll({ param($n) $n -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true) | ForEach-Object { $_.Name })
        # The watcher also calls the engine script's functions.
        $definies += @((Analyser (Join-Path $DOSSIER 'Sorvane.ps1')).Arbre.FindAll({ param($n) $n -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true) | ForEach-Object { $_.Name })
        $commandes = $arbre.FindAll({ param($n) $n -is [System.Management.Automation.Language.CommandAst] }, $true) |
            ForEach-Object { $_.GetCommandName() } | Where-Object { $_ } | Sort-Object -Unique
        $inconnues = @($commandes | Where-Object { $definies -notcontains $_ -and $permises -notcontains $_ })
        $inconnues | Should -BeNullOrEmpty
    }
}
