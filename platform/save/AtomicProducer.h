// Bytes a save takes piece by piece, so that a large file never has to be
// held whole (WriteFileAtomicallyFrom, ReplaceByRename): the producer hands
// each piece to the sink it is given, which writes it and returns false once a
// write has failed.  The producer returns false to give up (a failed sink, or
// its own reason); the file then stays as it was.
#pragma once

#include <functional>
#include <string_view>

using AtomicSink = std::function<bool(std::string_view piece)>;
using AtomicProducer = std::function<bool(const AtomicSink&)>;
