/*
 * Passes the arguments on and returns the engine's exit status.
 */
#include "programme.h"

int main(int argc, char** argv) { return sorvane::moteur::executer_moteur(argc, argv); }
