#pragma once

#include <cstddef>

class BenchForm;

// Pasting HTML as a browser copies a syntax-coloured page: size bytes of ordinary text
// in spans of ten bytes or so, each in one of a few colours, lines broken by <br>. A
// wait runs from Ctrl+V until the box has painted the pasted text once.
void RegisterHtmlPasteBenchmarks(BenchForm* bench, std::size_t size);
