/*
 * Turns the wiring of a built level into a directed graph and reports its loops as warnings.
 * AddSteps reads each component's settings and adds an edge only where one step enters the next
 * within the same call; StepGraph then searches depth first for edges that lead back onto the
 * current path. All roots must be added before the search, since a chain may cross from one root
 * to another.
 */
#include "TriggerSystem/Core/WiringLoops.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "TriggerSystem/Actions/EventAction.h"
#include "TriggerSystem/Core/TriggerCondition.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "engine/core/object.h"

namespace TriggerSystem {

namespace {

// Firing and resetting one component are separate nodes, so a firing that resets its own source is
// not by itself a loop. Source fire, action fire, source reset, action reset ends there unless the
// action's onReset calls lead on.
enum class Op { Fire, Reset };

// Steps between (component, firing or reset): an edge means "entering the first enters the
// second at once, inside the same call".
class StepGraph {
 public:
  int Node(eng::Component* c, Op op) {
    // The current size is the index a new node would get; for a known pair emplace keeps the old
    // index. nodes_ and edges_ must grow together, because one index serves both.
    auto [it, fresh] = ids_.emplace(std::make_pair(c, op), static_cast<int>(nodes_.size()));
    if (fresh) {
      nodes_.push_back({c, op});
      edges_.emplace_back();
    }
    return it->second;
  }
  void Step(eng::Component* from, Op fromOp, eng::Component* to, Op toOp) {
    // Unset references arrive here as null and add nothing, so callers need not test them.
    if (!from || !to) return;
    const int a = Node(from, fromOp), b = Node(to, toOp);
    edges_[static_cast<size_t>(a)].push_back(b);
  }
  // A wired call as a step, when the method it calls fires or resets a part of the trigger system.
  void CallStep(eng::Component* from, Op fromOp, const eng::BoundCall& call) {
    // A null target fails every cast below and adds no step. Once rules and delays are not tested
    // here: an edge into such a component is harmless, because AddSteps gives its firing no edge
    // out.
    eng::Component* t = call.target.get();
    const std::string& m = call.method;
    if (auto* s = dynamic_cast<TriggerSource*>(t)) {
      if (m == "FireTrigger" || (m == "ManualTrigger" && s->triggerType == TriggerType::Manual))
        Step(from, fromOp, s, Op::Fire);
      else if (m == "ResetTrigger")
        Step(from, fromOp, s, Op::Reset);
    } else if (auto* c = dynamic_cast<TriggerCondition*>(t)) {
      if (m == "CheckCondition" || m == "ManualCheck") Step(from, fromOp, c, Op::Fire);
      else if (m == "ResetCondition") Step(from, fromOp, c, Op::Reset);
    } else if (auto* a = dynamic_cast<TriggerableBase*>(t)) {
      if (m == "OnTriggered" || m == "DebugTrigger") Step(from, fromOp, a, Op::Fire);
      else if (m == "OnTriggerReset" || m == "DebugReset") Step(from, fromOp, a, Op::Reset);
    }
  }
  void CallSteps(eng::Component* from, Op fromOp, const eng::EventList& list) {
    for (const eng::BoundCall& call : list.calls()) CallStep(from, fromOp, call);
  }

  // Each loop once (by the set of steps it goes through), as the list of its steps in order.
  std::vector<std::vector<int>> Loops() {
    state_.assign(nodes_.size(), 0);
    for (int n = 0; n < static_cast<int>(nodes_.size()); ++n)
      if (state_[static_cast<size_t>(n)] == 0) Visit(n);
    return loops_;
  }
  eng::Component* component(int n) const { return nodes_[static_cast<size_t>(n)].first; }
  Op op(int n) const { return nodes_[static_cast<size_t>(n)].second; }

 private:
  void Visit(int n) {
    state_[static_cast<size_t>(n)] = 1;
    path_.push_back(n);
    for (int next : edges_[static_cast<size_t>(n)]) {
      const int s = state_[static_cast<size_t>(next)];
      if (s == 0) {
        Visit(next);
      } else if (s == 1) {
        // State 1 means next is still on the path, so the loop runs from there to the end. With
        // path 0, 1, 2 and an edge from 2 to 1, the loop is 1, 2; step 0 only leads into it.
        std::vector<int> loop(std::find(path_.begin(), path_.end(), next), path_.end());
        std::set<int> key(loop.begin(), loop.end());
        // A target listed twice makes two equal edges that find the same loop again; the set of
        // its steps lets it through once.
        if (seen_.insert(key).second) loops_.push_back(std::move(loop));
      }
    }
    path_.pop_back();
    state_[static_cast<size_t>(n)] = 2;
  }

  std::vector<std::pair<eng::Component*, Op>> nodes_;
  std::vector<std::vector<int>> edges_;
  std::map<std::pair<eng::Component*, Op>, int> ids_;
  std::vector<int> state_;  // 0 not seen, 1 on the path, 2 done
  std::vector<int> path_;
  std::vector<std::vector<int>> loops_;
  std::set<std::set<int>> seen_;
};

// An action that executes inside the firing's own call (no delay) and can be entered again
// while it does (no once rule).
bool ExecutesAgainAtOnce(const TriggerableBase& a) { return !a.triggerOnce && !(a.triggerDelay > 0); }

// Adds the edges that start at this component. A condition also adds those from its watched
// actions to itself, because the link is stored in the condition.
void AddSteps(StepGraph& g, eng::Component& c) {
  if (auto* s = dynamic_cast<TriggerSource*>(&c)) {
    for (const auto& t : s->targets) {
      if (!s->triggerOnce) g.Step(s, Op::Fire, t.get(), Op::Fire);
      // Kept even with triggerOnce, which holds back firings but not resets.
      g.Step(s, Op::Reset, t.get(), Op::Reset);
    }
  } else if (auto* cond = dynamic_cast<TriggerCondition*>(&c)) {
    if (!cond->triggerOnce)
      for (const auto& t : cond->targets) g.Step(cond, Op::Fire, t.get(), Op::Fire);
    for (const auto& watched : cond->sources) {
      TriggerableBase* a = watched.get();
      g.Step(cond, Op::Reset, a, Op::Reset);
      // The null test guards the dereference; Step alone would come too late. It is the watched
      // action that must be able to execute again at once.
      if (a && ExecutesAgainAtOnce(*a) && !cond->triggerOnce && cond->conditionType == ConditionType::AnyTriggered)
        g.Step(a, Op::Fire, cond, Op::Fire);
    }
  } else if (auto* e = dynamic_cast<EventAction*>(&c)) {
    if (ExecutesAgainAtOnce(*e)) {
      g.CallSteps(e, Op::Fire, e->onTriggered);
      g.CallSteps(e, Op::Fire, e->onTriggeredWithData.calls);
    }
    // Outside the test above because OnTriggerReset ignores both triggerOnce and triggerDelay.
    g.CallSteps(e, Op::Reset, e->onReset);
  } else if (auto* q = dynamic_cast<TriggerSequence*>(&c)) {
    for (const TriggerStage& stage : q->stages)
      for (const auto& a : stage.actions) g.Step(q, Op::Reset, a.get(), Op::Reset);
  }
}

std::string StepName(const StepGraph& g, int n) {
  const eng::Component* c = g.component(n);
  return "\"" + c->object().path() + "\" " + c->typeName() + (g.op(n) == Op::Reset ? " (reset)" : "");
}

}  // namespace

void FindWiringLoops(const std::string& file, const std::vector<eng::Object*>& roots,
                     std::vector<std::string>& warnings) {
  StepGraph g;
  for (eng::Object* root : roots) {
    if (!root) continue;
    // Inactive objects are included, so a loop through something switched off at the start is
    // reported too.
    for (eng::Component* c : root->GetComponentsInChildren<eng::Component>(/*includeInactive=*/true)) AddSteps(g, *c);
  }
  for (const std::vector<int>& loop : g.Loops()) {
    std::string text;
    // A loop of A and B reads "A -> B -> back to A".
    for (int n : loop) text += StepName(g, n) + " -> ";
    text += "back to " + StepName(g, loop.front());
    warnings.push_back(file + ": wiring loop: " + text +
                       ": one firing would go round it without end (play stops it with an error)");
  }
}

}  // namespace TriggerSystem
