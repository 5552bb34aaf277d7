/*
 * Tests FloatGraph's max-flow/min-cut solver against two independent references built from the
 * same random Problem. For small graphs the reference is an exhaustive search over all 2^n node
 * partitions; for larger ones it is a matrix Edmonds–Karp. solve resets a graph and rebuilds the
 * problem into it, and sides reads where each node ended up after maxflow. cutValue then prices
 * that partition, so the checks cover both the flow value and the cut the solver reports. Other
 * tests pin terminal-weight folding, unlinked nodes, growth past the constructor's reservation, a
 * grid with one weak column, and the assertion text of broken preconditions.
 */
#include "app/editor/Graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace {

// A graph described independently of the solver, with integer capacities so that float
// sums are exact.
struct Problem {
  int n = 0;
  std::vector<int> source, sink;  // terminal capacities per node
  struct Edge {
    // cap is the capacity from i to j, rev the capacity from j to i.
    int i, j, cap, rev;
  };
  std::vector<Edge> edges;
};

// Each terminal link is present with chance 0.4, with a capacity uniform in 0..maxCap that may be
// 0. Edges are drawn only for i < j, so each pair appears at most once, with independent forward
// and reverse capacities.
Problem randomProblem(std::mt19937& rng, int n, double edgeChance, int maxCap) {
  std::uniform_int_distribution<int> cap(0, maxCap);
  std::uniform_real_distribution<double> chance(0, 1);
  Problem p;
  p.n = n;
  for (int i = 0; i < n; ++i) {
    p.source.push_back(chance(rng) < 0.4 ? cap(rng) : 0);
    p.sink.push_back(chance(rng) < 0.4 ? cap(rng) : 0);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (chance(rng) < edgeChance) p.edges.push_back({i, j, cap(rng), cap(rng)});
  return p;
}

// Builds the problem into a graph (optionally with a tiny reservation) and solves it.
float solve(const Problem& p, FloatGraph& g) {
  // reset lets one graph be reused across rounds; node ids are assumed to come out as 0..n−1,
  // matching the Problem's numbering.
  g.reset();
  g.add_node(p.n);
  for (int i = 0; i < p.n; ++i) g.add_tweights(i, float(p.source[i]), float(p.sink[i]));
  for (const auto& e : p.edges) g.add_edge(e.i, e.j, float(e.cap), float(e.rev));
  return g.maxflow();
}

// Value of the cut in which `sinkSide[i]` says where node i lies.
long cutValue(const Problem& p, const std::vector<bool>& sinkSide) {
  long v = 0;
  // A node on the sink side cuts its source link; a node on the source side cuts its sink link.
  for (int i = 0; i < p.n; ++i) v += sinkSide[i] ? p.source[i] : p.sink[i];
  for (const auto& e : p.edges) {
    // The i→j capacity counts only when i is on the source side and j on the sink side; rev counts
    // in the opposite case.
    if (!sinkSide[e.i] && sinkSide[e.j]) v += e.cap;
    if (!sinkSide[e.j] && sinkSide[e.i]) v += e.rev;
  }
  return v;
}

long bruteForceMinCut(const Problem& p) {
  long best = std::numeric_limits<long>::max();
  // One mask per partition: 2^n of them, so n must stay below 32; the tests use at most 14, that
  // is 16384 masks.
  for (unsigned mask = 0; mask < (1u << p.n); ++mask) {
    std::vector<bool> side(p.n);
    for (int i = 0; i < p.n; ++i) side[i] = mask >> i & 1;
    best = std::min(best, cutValue(p, side));
  }
  return best;
}

// Plain shortest-augmenting-path max flow on a capacity matrix (source n, sink n + 1).
long edmondsKarp(const Problem& p) {
  const int V = p.n + 2, s = p.n, t = p.n + 1;
  std::vector<std::vector<long>> cap(V, std::vector<long>(V, 0));
  for (int i = 0; i < p.n; ++i) {
    cap[s][i] += p.source[i];
    cap[i][t] += p.sink[i];
  }
  for (const auto& e : p.edges) {
    cap[e.i][e.j] += e.cap;
    cap[e.j][e.i] += e.rev;
  }
  long flow = 0;
  for (;;) {
    std::vector<int> prev(V, -1);
    // prev[s] = s marks the source as visited and stops the walk back along the path.
    prev[s] = s;
    std::deque<int> q{s};
    // Breadth-first search stops once t is reached, so each augmentation uses a shortest path.
    while (!q.empty() && prev[t] < 0) {
      int u = q.front();
      q.pop_front();
      for (int v = 0; v < V; ++v)
        if (prev[v] < 0 && cap[u][v] > 0) {
          prev[v] = u;
          q.push_back(v);
        }
    }
    // No augmenting path is left, so the flow equals the minimum cut.
    if (prev[t] < 0) return flow;
    long push = std::numeric_limits<long>::max();
    // First pass finds the bottleneck; the second subtracts it forward and adds it backward, so
    // later paths can undo flow.
    for (int v = t; v != s; v = prev[v]) push = std::min(push, cap[prev[v]][v]);
    for (int v = t; v != s; v = prev[v]) {
      cap[prev[v]][v] -= push;
      cap[v][prev[v]] += push;
    }
    flow += push;
  }
}

std::vector<bool> sides(const FloatGraph& g, int n) {
  std::vector<bool> s(n);
  for (int i = 0; i < n; ++i) s[i] = g.is_sink_side(i);
  return s;
}

}  // namespace

// The cheapest cut is the edge of capacity 3, not either terminal link of 10, so node 0 stays with
// the source.
TEST(Graph, TwoNodesJoinedByCapacityThree) {
  FloatGraph g(2, 1);
  g.add_node(2);
  g.add_tweights(0, 10, 0);
  g.add_tweights(1, 0, 10);
  g.add_edge(0, 1, 3, 3);
  EXPECT_FLOAT_EQ(g.maxflow(), 3);
  EXPECT_FALSE(g.is_sink_side(0));
  EXPECT_TRUE(g.is_sink_side(1));
}

TEST(Graph, TerminalWeightsFoldIntoTheFlowTotal) {
  FloatGraph g(4, 4);
  g.add_node(3);
  // A negative sink weight: min(0, −9999999) goes into the flow, and the difference 0 − (−9999999)
  // remains as terminal capacity.
  g.add_tweights(0, 0, -9999999);
  EXPECT_FLOAT_EQ(g.terminal_capacity(0), 9999999);
  EXPECT_FLOAT_EQ(g.flow_total(), -9999999);

  g.reset();
  g.add_node(1);
  g.add_tweights(0, 5, 2);
  // Totals are 6 toward the source and 6 toward the sink, so all 6 is folded into the flow and no
  // terminal capacity remains.
  g.add_tweights(0, 1, 4);
  EXPECT_FLOAT_EQ(g.terminal_capacity(0), 0);
  EXPECT_FLOAT_EQ(g.flow_total(), 6);
}

TEST(Graph, NodesWithoutTerminalLinksStayOnTheSourceSide) {
  FloatGraph g(4, 4);
  g.add_node(4);
  g.add_edge(0, 1, 5, 5);
  g.add_edge(2, 3, 1, 0);
  EXPECT_FLOAT_EQ(g.maxflow(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(g.is_sink_side(i)) << i;

  // Flow already folded by add_tweights is what maxflow reports with no paths left.
  g.reset();
  g.add_node(2);
  // min(7, 3) = 3 is folded at once, and node 1 has no sink link, so no path adds more.
  g.add_tweights(0, 7, 3);
  g.add_edge(0, 1, 2, 2);
  EXPECT_FLOAT_EQ(g.maxflow(), 3);
}

TEST(Graph, GrowingPastTheReservationKeepsIdsAndResult) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    Problem p = randomProblem(rng, 40, 0.2, 20);
    FloatGraph small(1, 1);  // reserves 16 nodes / 32 arcs, so both arrays grow
    FloatGraph large(p.n, int(p.edges.size()));
    // Ids come out consecutive even when the array moves.
    for (int i = 0; i < p.n; ++i) ASSERT_EQ(small.add_node(), i);
    for (int i = 0; i < p.n; ++i) small.add_tweights(i, float(p.source[i]), float(p.sink[i]));
    for (const auto& e : p.edges) small.add_edge(e.i, e.j, float(e.cap), float(e.rev));
    const float grown = small.maxflow();
    // Exact float equality is valid because all capacities are integers.
    EXPECT_EQ(grown, solve(p, large));
    EXPECT_EQ(sides(small, p.n), sides(large, p.n));
  }
}

TEST(Graph, MatchesBruteForceMinimumCutOnSmallGraphs) {
  std::mt19937 rng(2024);
  FloatGraph g(4, 4);  // one graph reused through reset, as the engine does
  for (int round = 0; round < 400; ++round) {
    // n runs from 1 to 14; densities and capacity ranges vary with the round number.
    const int n = 1 + round % 14;
    Problem p = randomProblem(rng, n, round % 3 == 0 ? 0.8 : 0.35, round % 2 ? 9 : 100);
    const long expected = bruteForceMinCut(p);
    const float flow = solve(p, g);
    ASSERT_EQ(long(flow), expected) << "round " << round;
    // The sides read afterwards form a cut of exactly that value.
    ASSERT_EQ(cutValue(p, sides(g, n)), expected) << "round " << round;
  }
}

TEST(Graph, MatchesEdmondsKarpOnLargerGraphs) {
  std::mt19937 rng(99);
  FloatGraph g(16, 16);
  for (int round = 0; round < 40; ++round) {
    const int n = 30 + round * 4;
    // An edge chance of 6/n gives about 3(n − 1) edges, an average degree near 6 for any n from 30
    // to 186.
    Problem p = randomProblem(rng, n, 6.0 / n, 50);
    const long expected = edmondsKarp(p);
    ASSERT_EQ(long(solve(p, g)), expected) << "round " << round;
    ASSERT_EQ(cutValue(p, sides(g, n)), expected) << "round " << round;
  }
}

TEST(Graph, GridWithSeedsCutsAlongTheWeakColumn) {
  // 20 x 10 grid; column 12 is joined to column 13 by weak edges; left column hangs from
  // the source, right column from the sink.
  const int W = 20, H = 10;
  FloatGraph g(W * H, 2 * W * H);
  g.add_node(W * H);
  for (int y = 0; y < H; ++y) {
    g.add_tweights(y * W, 1000, 0);
    g.add_tweights(y * W + W - 1, 0, 1000);
    for (int x = 0; x < W; ++x) {
      if (x + 1 < W) g.add_edge(y * W + x, y * W + x + 1, x == 12 ? 1 : 50, x == 12 ? 1 : 50);
      if (y + 1 < H) g.add_edge(y * W + x, (y + 1) * W + x, 50, 50);
    }
  }
  // Each row must cross the weak edge of capacity 1, so the cut costs H = 10; any other cut
  // crosses an edge of 50.
  EXPECT_FLOAT_EQ(g.maxflow(), H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) EXPECT_EQ(g.is_sink_side(y * W + x), x > 12) << x << "," << y;
}

using GraphDeathTest = ::testing::Test;

TEST(GraphDeathTest, BrokenPreconditionsStopWithTheirText) {
  // The threadsafe style runs each death statement in a freshly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* text;
    void (*call)(FloatGraph&);
  };
  // Each case breaks one precondition on a two-node graph; a NaN reverse capacity fails rev_cap >=
  // 0 because every comparison with NaN is false.
  const Case cases[] = {
      {"num > 0", [](FloatGraph& g) { g.add_node(0); }},
      {"_i >= 0 && _i < node_num", [](FloatGraph& g) { g.add_edge(5, 0, 1, 1); }},
      {"_j >= 0 && _j < node_num", [](FloatGraph& g) { g.add_edge(0, -1, 1, 1); }},
      {"_i != _j", [](FloatGraph& g) { g.add_edge(1, 1, 1, 1); }},
      {"cap >= 0", [](FloatGraph& g) { g.add_edge(0, 1, -1, 1); }},
      {"rev_cap >= 0", [](FloatGraph& g) { g.add_edge(0, 1, 1, std::numeric_limits<float>::quiet_NaN()); }},
      {"i >= 0 && i < node_num", [](FloatGraph& g) { g.add_tweights(2, 1, 1); }},
  };
  for (const Case& c : cases) {
    // The text is matched against the message printed as the process dies.
    EXPECT_DEATH(
        {
          FloatGraph g(2, 2);
          g.add_node(2);
          c.call(g);
        },
        c.text);
  }
}
