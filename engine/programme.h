#pragma once

namespace sorvane::moteur {

// The whole program: reads the command line, runs the analysis, writes both reports.
int executer_moteur(int argc, char** argv);

}  // namespace sorvane::moteur
