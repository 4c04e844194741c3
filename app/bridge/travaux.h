#pragma once

#include <QThread>

#include <chrono>
#include <cstddef>

namespace sorvane {

// The registry of the application's workers. It keeps a worker alive while it
// works, even when the window that made it is gone, and cuts it off from a
// window that closes: a closing window never waits for a worker and never
// destroys a running one (Qt aborts the program on that). Interface thread
// only; needs a QCoreApplication, whose end stops the workers still running.

// Keeps a worker alive from just before its start until it has finished; then
// deletes it. Create the worker without a parent and connect its signals first.
void garder_en_vie(QThread* thread);

// Cuts a running worker off from the window that is closing: its results go
// nowhere and the window never waits. Absent or finished threads are ignored.
void detacher(QThread* thread);

// Detaches every running worker, asks each to stop and waits for them, at most
// `delai` in all. True when none is left running. Called when the application
// quits, so that no running QThread is ever destroyed.
bool arreter_travaux(std::chrono::milliseconds delai = std::chrono::seconds(5));

// The number of workers in the registry.
std::size_t travaux_en_cours();

}  // namespace sorvane
