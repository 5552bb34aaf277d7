// A directed graph with source and sink links and its minimum s-t cut, solved by the
// augmenting-path method that grows two search trees (one from the source, one from the
// sink), augments wherever they touch and repairs the trees by adopting orphans instead
// of rebuilding them. Made for grid graphs that are built, cut and read many times:
// nodes and arcs are plain records in two contiguous arrays, and reset() keeps their
// reservations.
//
// Use: reset(), add_node / add_tweights / add_edge, maxflow(), then is_sink_side(i) for
// every node. A graph is not safe for concurrent use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/foundation/Check.h"

namespace graphcut_detail {

using ErrorFunction = void (*)(const char*);

// Reports an allocation failure through the owner's callback and ends the process; the
// cut cannot continue without its arrays.
[[noreturn]] inline void outOfMemory(ErrorFunction onError) {
  if (onError) onError("Not enough memory!");
  std::exit(1);
}

// Resizes a record array, turning an allocation failure into outOfMemory.
template <typename T>
void resizeOrDie(std::vector<T>& v, size_t count, ErrorFunction onError) {
  try {
    v.resize(count);
  } catch (const std::bad_alloc&) {
    outOfMemory(onError);
  } catch (const std::length_error&) {
    outOfMemory(onError);
  }
}

}  // namespace graphcut_detail

// A pool of small trivial records handed out and returned one at a time. Storage comes
// in blocks of a fixed number of entries; returned entries go to a free list; all blocks
// are released together when the pool is destroyed.
template <typename T>
class DBlock {
  static_assert(std::is_trivial_v<T>, "pooled records must be trivial");

 public:
  explicit DBlock(int blockSize, graphcut_detail::ErrorFunction onError = nullptr)
      : blockSize_(std::max(1, blockSize)), onError_(onError) {}
  DBlock(const DBlock&) = delete;
  DBlock& operator=(const DBlock&) = delete;

  T* allocate() {
    if (!free_) addBlock();
    Item* item = free_;
    free_ = item->nextFree;
    return &item->value;
  }
  void release(T* t) {
    Item* item = reinterpret_cast<Item*>(t);
    item->nextFree = free_;
    free_ = item;
  }

 private:
  union Item {
    T value;
    Item* nextFree;
  };
  void addBlock() {
    std::unique_ptr<Item[]> block(new (std::nothrow) Item[blockSize_]);
    if (!block) graphcut_detail::outOfMemory(onError_);
    for (int k = 0; k < blockSize_; ++k) block[k].nextFree = k + 1 < blockSize_ ? &block[k + 1] : free_;
    free_ = &block[0];
    try {
      blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      graphcut_detail::outOfMemory(onError_);
    }
  }

  int blockSize_;
  graphcut_detail::ErrorFunction onError_;
  std::vector<std::unique_ptr<Item[]>> blocks_;
  Item* free_ = nullptr;
};

template <typename captype, typename tcaptype, typename flowtype>
class Graph {
 public:
  using node_id = int32_t;
  using ErrorFunction = graphcut_detail::ErrorFunction;

  // Reserves room for max(16, node_num_max) nodes and 2 * max(16, edge_num_max) arcs.
  // The error callback (may be null) hears "Not enough memory!" before the process ends
  // on an allocation failure.
  Graph(int node_num_max, int edge_num_max, ErrorFunction err_function = nullptr);
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Adds `num` nodes without arcs or terminal links; returns the id of the first.
  node_id add_node(int num = 1);
  // Adds the arc pair _i -> _j (capacity cap) and _j -> _i (capacity rev_cap).
  void add_edge(node_id _i, node_id _j, captype cap, captype rev_cap);
  // Adds terminal capacities source -> i and i -> sink. Calls accumulate; either may be
  // negative. Only the difference is kept on the node; the common part is flow already.
  void add_tweights(node_id i, tcaptype cap_source, tcaptype cap_sink);
  // Computes the maximum flow from scratch and returns the flow total.
  flowtype maxflow();
  // After maxflow: true when node i is on the sink side of the minimum cut. Nodes that
  // the search never reached count as source side.
  bool is_sink_side(node_id i) const;
  // Empties the graph, keeping both reservations.
  void reset();

  int get_node_num() const { return node_num; }
  int get_arc_num() const { return arc_num; }
  flowtype flow_total() const { return flow; }
  // Residual terminal capacity: positive = source -> i, negative = -(i -> sink).
  tcaptype terminal_capacity(node_id i) const;

 private:
  static constexpr int32_t NONE = -1;
  static constexpr int32_t TERMINAL = -2;  // parent mark: hangs directly from its terminal
  static constexpr int32_t ORPHAN = -3;    // parent mark: lost its parent, awaits adoption
  static constexpr int32_t INFINITE_D = 2147483647;
  static constexpr int NODEPTR_BLOCK_SIZE = 128;

  struct node {
    int32_t first;   // first outgoing arc, newest first; NONE without arcs
    int32_t parent;  // arc to the parent, TERMINAL, ORPHAN, or NONE (free node)
    int32_t next;    // next in an active queue; itself when last; NONE when not queued
    int32_t TS;      // time at which DIST was last known to be valid
    int32_t DIST;    // arcs to the terminal along parent links
    uint32_t is_sink : 1;
    tcaptype tr_cap;
  };
  // Arcs are created in pairs at indexes 2k and 2k + 1, so an arc's sister is index ^ 1.
  struct arc {
    int32_t head;
    int32_t next;
    captype r_cap;
  };
  struct nodeptr {
    int32_t ptr;
    nodeptr* next;
  };

  static int32_t sister(int32_t a) { return a ^ 1; }
  void reallocate_nodes(int num);
  void reallocate_arcs();
  void maxflow_init();
  void set_active(int32_t i);
  int32_t next_active();
  void set_orphan_front(int32_t i);
  void set_orphan_rear(int32_t i);
  void augment(int32_t middle_arc);
  template <bool sinkTree>
  int32_t grow(int32_t i);
  template <bool sinkTree>
  void process_orphan(int32_t i);
  void process_source_orphan(int32_t i) { process_orphan<false>(i); }
  void process_sink_orphan(int32_t i) { process_orphan<true>(i); }

  std::vector<node> nodes;  // size() is the reservation
  int node_num = 0;
  std::vector<arc> arcs;  // size() is the reservation
  int arc_num = 0;
  std::unique_ptr<DBlock<nodeptr>> nodeptr_block;
  ErrorFunction error_function;
  flowtype flow = 0;
  int32_t queue_first[2] = {NONE, NONE};
  int32_t queue_last[2] = {NONE, NONE};
  nodeptr* orphan_first = nullptr;
  nodeptr* orphan_last = nullptr;  // only kept while adoption appends at the rear
  int32_t TIME = 0;
};

// ---------------------------------------------------------------------------------------

template <typename captype, typename tcaptype, typename flowtype>
Graph<captype, tcaptype, flowtype>::Graph(int node_num_max, int edge_num_max,
                                          ErrorFunction err_function)
    : error_function(err_function) {
  graphcut_detail::resizeOrDie(nodes, static_cast<size_t>(std::max(16, node_num_max)), error_function);
  graphcut_detail::resizeOrDie(arcs, 2 * static_cast<size_t>(std::max(16, edge_num_max)), error_function);
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::reset() {
  node_num = 0;
  arc_num = 0;
  nodeptr_block.reset();
  flow = 0;
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::reallocate_nodes(int num) {
  // Nodes refer to one another by index, so growing the array needs no rebasing.
  size_t reserved = nodes.size();
  size_t grown = std::max(reserved + reserved / 2, static_cast<size_t>(node_num) + num);
  graphcut_detail::resizeOrDie(nodes, grown, error_function);
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::reallocate_arcs() {
  size_t reserved = arcs.size();
  size_t extra = (reserved / 2 + 1) & ~static_cast<size_t>(1);  // half, rounded up to even
  graphcut_detail::resizeOrDie(arcs, reserved + std::max<size_t>(extra, 2), error_function);
}

template <typename captype, typename tcaptype, typename flowtype>
typename Graph<captype, tcaptype, flowtype>::node_id Graph<captype, tcaptype, flowtype>::add_node(int num) {
  KIT_CHECK(num > 0);
  if (static_cast<size_t>(node_num) + num > nodes.size()) reallocate_nodes(num);
  node_id first = node_num;
  for (int k = 0; k < num; ++k) {
    node& n = nodes[node_num + k];
    n.first = NONE;
    n.parent = NONE;
    n.next = NONE;
    n.TS = 0;
    n.DIST = 0;
    n.is_sink = 0;
    n.tr_cap = 0;
  }
  node_num += num;
  return first;
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::add_edge(node_id _i, node_id _j, captype cap, captype rev_cap) {
  KIT_CHECK(_i >= 0 && _i < node_num);
  KIT_CHECK(_j >= 0 && _j < node_num);
  KIT_CHECK(_i != _j);
  KIT_CHECK(cap >= 0);
  KIT_CHECK(rev_cap >= 0);
  if (static_cast<size_t>(arc_num) + 2 > arcs.size()) reallocate_arcs();
  int32_t a = arc_num;
  int32_t a_rev = a + 1;
  arc_num += 2;
  arcs[a] = arc{_j, nodes[_i].first, cap};
  nodes[_i].first = a;
  arcs[a_rev] = arc{_i, nodes[_j].first, rev_cap};
  nodes[_j].first = a_rev;
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::add_tweights(node_id i, tcaptype cap_source, tcaptype cap_sink) {
  KIT_CHECK(i >= 0 && i < node_num);
  tcaptype delta = nodes[i].tr_cap;
  if (delta > 0)
    cap_source += delta;
  else
    cap_sink -= delta;
  flow += (cap_source < cap_sink) ? cap_source : cap_sink;
  nodes[i].tr_cap = cap_source - cap_sink;
}

template <typename captype, typename tcaptype, typename flowtype>
tcaptype Graph<captype, tcaptype, flowtype>::terminal_capacity(node_id i) const {
  KIT_CHECK(i >= 0 && i < node_num);
  return nodes[i].tr_cap;
}

template <typename captype, typename tcaptype, typename flowtype>
bool Graph<captype, tcaptype, flowtype>::is_sink_side(node_id i) const {
  KIT_CHECK(i >= 0 && i < node_num);
  return nodes[i].parent != NONE && nodes[i].is_sink;
}

// Active queues: nodes are taken from the front of queue 0; newly activated nodes join
// the rear of queue 1, which becomes queue 0 when that runs dry.
template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::set_active(int32_t i) {
  if (nodes[i].next != NONE) return;
  if (queue_last[1] != NONE)
    nodes[queue_last[1]].next = i;
  else
    queue_first[1] = i;
  queue_last[1] = i;
  nodes[i].next = i;
}

template <typename captype, typename tcaptype, typename flowtype>
int32_t Graph<captype, tcaptype, flowtype>::next_active() {
  for (;;) {
    int32_t i = queue_first[0];
    if (i == NONE) {
      queue_first[0] = i = queue_first[1];
      queue_last[0] = queue_last[1];
      queue_first[1] = queue_last[1] = NONE;
      if (i == NONE) return NONE;
    }
    if (nodes[i].next == i)
      queue_first[0] = queue_last[0] = NONE;
    else
      queue_first[0] = nodes[i].next;
    nodes[i].next = NONE;
    if (nodes[i].parent != NONE) return i;
  }
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::set_orphan_front(int32_t i) {
  nodes[i].parent = ORPHAN;
  nodeptr* np = nodeptr_block->allocate();
  np->ptr = i;
  np->next = orphan_first;
  orphan_first = np;
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::set_orphan_rear(int32_t i) {
  nodes[i].parent = ORPHAN;
  nodeptr* np = nodeptr_block->allocate();
  np->ptr = i;
  np->next = nullptr;
  if (orphan_last)
    orphan_last->next = np;
  else
    orphan_first = np;
  orphan_last = np;
}

template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::maxflow_init() {
  queue_first[0] = queue_last[0] = NONE;
  queue_first[1] = queue_last[1] = NONE;
  orphan_first = orphan_last = nullptr;
  TIME = 0;
  for (int32_t i = 0; i < node_num; ++i) {
    node& n = nodes[i];
    n.next = NONE;
    n.TS = TIME;
    if (n.tr_cap > 0) {
      n.is_sink = 0;
      n.parent = TERMINAL;
      set_active(i);
      n.DIST = 1;
    } else if (n.tr_cap < 0) {
      n.is_sink = 1;
      n.parent = TERMINAL;
      set_active(i);
      n.DIST = 1;
    } else {
      n.parent = NONE;
    }
  }
}

// Pushes the bottleneck along the path source -> ... -> tail(middle) -> head(middle) ->
// ... -> sink; nodes whose parent link or terminal link saturates become orphans.
template <typename captype, typename tcaptype, typename flowtype>
void Graph<captype, tcaptype, flowtype>::augment(int32_t middle_arc) {
  tcaptype bottleneck = arcs[middle_arc].r_cap;
  int32_t i;
  int32_t a;

  for (i = arcs[sister(middle_arc)].head;; i = arcs[a].head) {
    a = nodes[i].parent;
    if (a == TERMINAL) break;
    if (bottleneck > arcs[sister(a)].r_cap) bottleneck = arcs[sister(a)].r_cap;
  }
  if (bottleneck > nodes[i].tr_cap) bottleneck = nodes[i].tr_cap;

  for (i = arcs[middle_arc].head;; i = arcs[a].head) {
    a = nodes[i].parent;
    if (a == TERMINAL) break;
    if (bottleneck > arcs[a].r_cap) bottleneck = arcs[a].r_cap;
  }
  if (bottleneck > -nodes[i].tr_cap) bottleneck = -nodes[i].tr_cap;

  arcs[sister(middle_arc)].r_cap += bottleneck;
  arcs[middle_arc].r_cap -= bottleneck;

  for (i = arcs[sister(middle_arc)].head;; i = arcs[a].head) {
    a = nodes[i].parent;
    if (a == TERMINAL) break;
    arcs[a].r_cap += bottleneck;
    arcs[sister(a)].r_cap -= bottleneck;
    if (!arcs[sister(a)].r_cap) set_orphan_front(i);
  }
  nodes[i].tr_cap -= bottleneck;
  if (!nodes[i].tr_cap) set_orphan_front(i);

  for (i = arcs[middle_arc].head;; i = arcs[a].head) {
    a = nodes[i].parent;
    if (a == TERMINAL) break;
    arcs[sister(a)].r_cap += bottleneck;
    arcs[a].r_cap -= bottleneck;
    if (!arcs[a].r_cap) set_orphan_front(i);
  }
  nodes[i].tr_cap += bottleneck;
  if (!nodes[i].tr_cap) set_orphan_front(i);

  flow += bottleneck;
}

// Finds a new parent for orphan i among its tree's nodes that still reach the terminal
// (shortest distance wins; on a tie the first in i's arc list); without one, i becomes
// free, its neighbours that could grow into it are queued and its children orphaned.
// The sink tree is the mirror image of the source tree: arc directions swap.
template <typename captype, typename tcaptype, typename flowtype>
template <bool sinkTree>
void Graph<captype, tcaptype, flowtype>::process_orphan(int32_t i) {
  // Residual capacity toward i along the arc pair of a0 = i -> j, in the tree's direction.
  auto open = [&](int32_t a0) { return sinkTree ? arcs[a0].r_cap != 0 : arcs[sister(a0)].r_cap != 0; };
  auto inTree = [&](int32_t j) { return bool(nodes[j].is_sink) == sinkTree && nodes[j].parent != NONE; };

  int32_t a0_min = NONE;
  int32_t d_min = INFINITE_D;
  for (int32_t a0 = nodes[i].first; a0 != NONE; a0 = arcs[a0].next) {
    int32_t j = arcs[a0].head;
    if (!open(a0) || !inTree(j)) continue;
    // Does j reach the terminal? Walk up until a node checked at this time, the
    // terminal, or an orphan.
    int32_t d = 0;
    for (;;) {
      if (nodes[j].TS == TIME) {
        d += nodes[j].DIST;
        break;
      }
      int32_t a = nodes[j].parent;
      d++;
      if (a == TERMINAL) {
        nodes[j].TS = TIME;
        nodes[j].DIST = 1;
        break;
      }
      if (a == ORPHAN) {
        d = INFINITE_D;
        break;
      }
      j = arcs[a].head;
    }
    if (d == INFINITE_D) continue;
    if (d < d_min) {
      a0_min = a0;
      d_min = d;
    }
    // Remember the distances found along the walk.
    for (j = arcs[a0].head; nodes[j].TS != TIME; j = arcs[nodes[j].parent].head) {
      nodes[j].TS = TIME;
      nodes[j].DIST = d--;
    }
  }

  nodes[i].parent = a0_min;
  if (a0_min != NONE) {
    nodes[i].TS = TIME;
    nodes[i].DIST = d_min + 1;
    return;
  }
  for (int32_t a0 = nodes[i].first; a0 != NONE; a0 = arcs[a0].next) {
    int32_t j = arcs[a0].head;
    if (!inTree(j)) continue;
    int32_t a = nodes[j].parent;
    if (open(a0)) set_active(j);
    if (a != TERMINAL && a != ORPHAN && arcs[a].head == i) set_orphan_rear(j);
  }
}

// Grows i's tree over its arcs with residual capacity in the tree's direction: free
// neighbours join, nearer parents are taken over. Returns the arc joining the two trees,
// oriented from the source tree to the sink tree, or NONE.
template <typename captype, typename tcaptype, typename flowtype>
template <bool sinkTree>
int32_t Graph<captype, tcaptype, flowtype>::grow(int32_t i) {
  for (int32_t a = nodes[i].first; a != NONE; a = arcs[a].next) {
    if (!(sinkTree ? arcs[sister(a)].r_cap : arcs[a].r_cap)) continue;
    const int32_t j = arcs[a].head;
    if (nodes[j].parent == NONE) {
      nodes[j].is_sink = sinkTree;
      nodes[j].parent = sister(a);
      nodes[j].TS = nodes[i].TS;
      nodes[j].DIST = nodes[i].DIST + 1;
      set_active(j);
    } else if (bool(nodes[j].is_sink) != sinkTree) {
      return sinkTree ? sister(a) : a;
    } else if (nodes[j].TS <= nodes[i].TS && nodes[j].DIST > nodes[i].DIST) {
      nodes[j].parent = sister(a);
      nodes[j].TS = nodes[i].TS;
      nodes[j].DIST = nodes[i].DIST + 1;
    }
  }
  return NONE;
}

template <typename captype, typename tcaptype, typename flowtype>
flowtype Graph<captype, tcaptype, flowtype>::maxflow() {
  if (!nodeptr_block) nodeptr_block = std::make_unique<DBlock<nodeptr>>(NODEPTR_BLOCK_SIZE, error_function);
  maxflow_init();

  int32_t current_node = NONE;
  for (;;) {
    // The node that just found a path keeps growing while it still has a parent.
    int32_t i = current_node;
    if (i != NONE) {
      nodes[i].next = NONE;
      if (nodes[i].parent == NONE) i = NONE;
    }
    if (i == NONE) {
      i = next_active();
      if (i == NONE) break;
    }

    const int32_t a = nodes[i].is_sink ? grow<true>(i) : grow<false>(i);
    TIME++;

    if (a == NONE) {
      current_node = NONE;
      continue;
    }

    nodes[i].next = i;  // keep i marked active so that it is not queued twice
    current_node = i;
    augment(a);

    // Adoption: each orphan of the first batch is settled with every orphan it creates
    // (those join at the rear) before the next one of the batch is taken.
    while (nodeptr* np = orphan_first) {
      nodeptr* np_next = np->next;
      np->next = nullptr;
      while ((np = orphan_first) != nullptr) {
        orphan_first = np->next;
        int32_t orphan = np->ptr;
        nodeptr_block->release(np);
        if (!orphan_first) orphan_last = nullptr;
        if (nodes[orphan].is_sink)
          process_sink_orphan(orphan);
        else
          process_source_orphan(orphan);
      }
      orphan_first = np_next;
    }
  }

  nodeptr_block.reset();
  return flow;
}

// The one instantiation the editor uses: float capacities and flow.
using FloatGraph = Graph<float, float, float>;
extern template class Graph<float, float, float>;
