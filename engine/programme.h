#pragma once

namespace sorvane {

// The whole program: reads the command line, runs the analysis, writes both reports.
int executer_moteur(int argc, char** argv);

}  // namespace sorvane
