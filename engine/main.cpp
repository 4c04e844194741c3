#include "programme.h"

int main(int argc, char** argv) { return sorvane::executer_moteur(argc, argv); }
