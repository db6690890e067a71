#pragma once

#include <cstddef>
#include <vector>

class BenchForm;

namespace benchmark {
class State;
}

// What a person waits for after a key in the text box, on ordinary text of size bytes:
// each kind of key at the start, the middle and the end of a text the box has finished
// laying out, and the first key after a paste of the whole text or after the colouring
// command. A wait runs from the key event until the box has painted once; the event
// loop runs between keys as it does between a person's keystrokes.
//
// And keys that reach the box from outside while it still wraps a paste of the whole
// text in the background: a wait runs from the moment the key is sent until the box has
// handled it and painted, the event loop running meanwhile, background work included.
void RegisterTypingBenchmarks(BenchForm* bench, std::size_t size);

// Keys from outside while the box wraps a paste of prose of size bytes in each script
// other than Latin, as the rows of ordinary text above.
void RegisterProseTypingBenchmarks(BenchForm* bench, std::size_t size);

// Lets go of the text the typing cases share and of what they left on the clipboard,
// so that a memory figure taken later holds none of it.
void ForgetTypingText();

// Reports the median and the longest of the waits, in milliseconds.
void RecordWaits(benchmark::State& state, const std::vector<double>& seconds);
