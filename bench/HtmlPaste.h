#pragma once

#include <cstddef>

class BenchForm;

// Pasting HTML as a browser copies a syntax-coloured page: size bytes of ordinary text
// in spans of ten bytes or so, each in one of a few colours, lines broken by <br>. A
// wait runs from Ctrl+V until the box has painted the pasted text once. Beside it, HTML
// of the same size that a web page's copy handler can choose: one start tag with an
// attribute every 8 bytes, body tags below open spans, a style attribute of colour
// declarations, nested spans, end tags that close nothing.
void RegisterHtmlPasteBenchmarks(BenchForm* bench, std::size_t size);
