/*
 * Instantiates the float graph once, for the header's extern template declaration.
 */
#include "app/editor/Graph.h"

template class Graph<float, float, float>;
