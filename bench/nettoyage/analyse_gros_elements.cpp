// The free-space window's scan of $HOME's personal folders, alone: prints the
// items it would offer, largest first, one "bytes<TAB>path" a line.
#include "cleaning/nettoyage.h"

#include <cstdio>

int main() {
  for (const sorvane::ElementVolumineux& element : sorvane::analyser_gros_elements())
    std::printf("%lld\t%s\n", static_cast<long long>(element.octets), element.chemin.toUtf8().constData());
  return 0;
}
