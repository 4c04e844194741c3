#pragma once

// What Sorvane switched off, kept so that it can switch it back on exactly as
// it was: demarrage_eteints.json in the data folder, one object per entry,
// under the place Sorvane wrote (a file's path on Linux, an approval value's
// hive, key and name on Windows). Bytes are kept in base64: neither an entry
// file nor a registry value need be UTF-8.

#include "bridge/rapport.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace sorvane {

// The whole record; an empty object when there is none or it cannot be read.
Json lire_traces_demarrage();
// False when it could not be written: the entries stay off, they are only not
// switched back on from here.
bool ecrire_traces_demarrage(const Json& traces);

std::string en_base64(const QByteArray& octets);
// The bytes under `cle`; none when absent or not a text.
std::optional<QByteArray> depuis_base64(const Json& objet, const char* cle);

}  // namespace sorvane
