// The emptying of the home trash ($XDG_DATA_HOME/Trash) as a program of its
// own, run against `rm -rf` by bench/corbeille.sh. Prints the result.
#include "cleaning/nettoyage.h"

#include <cstdio>

int main() {
  const sorvane::ResultatNettoyage resultat = sorvane::vider_corbeille();
  std::printf("%d %lld %d\n", resultat.fichiers_supprimes, static_cast<long long>(resultat.octets_liberes),
              resultat.erreurs);
  return resultat.erreurs == 0 ? 0 : 1;
}
