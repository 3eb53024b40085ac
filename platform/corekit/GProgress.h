#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GNonCopyable.h"
#include "GString.h"

// Receives progress: the fraction done of the whole stack of ranges, its maximum and a text.
class GProgressor {
public:
    virtual ~GProgressor() = default;
    virtual void ValueChanged(double /*fraction*/) {}
    virtual void MaximumChanged(double /*maximum*/) {}
    virtual void TextChanged(const GString& /*text*/) {}

    // A position counted in whole units, for work that reports its own progress (the bytes of
    // a network transfer): value and maximum are -1 while unset. Setting the value reports its
    // fraction of a positive maximum; setting the maximum reports it.
    int64_t GetCurrentValue() const { return fCurrentValue; }
    void SetCurrentValue(int64_t value) {
        fCurrentValue = value;
        if (fMaximum > 0) ValueChanged(static_cast<double>(value) / static_cast<double>(fMaximum));
    }
    int64_t GetMaximum() const { return fMaximum; }
    void SetMaximum(int64_t maximum) {
        fMaximum = maximum;
        MaximumChanged(static_cast<double>(maximum));
    }

private:
    int64_t fCurrentValue = -1;
    int64_t fMaximum = -1;
};

// The process's progress centre: a stack of nested ranges, each a share of its parent.
// Work opens a range (GProgress) for each step; when a range ends, the centre's
// fraction done advances by the range's share of its parent.
class GProgressCenter : GNonCopyable {
public:
    virtual ~GProgressCenter();
    virtual void Start(double share) = 0;
    virtual void Stop() = 0;
    // Closes the innermost range without telling the receiver (its work was reported
    // from elsewhere, by a child process); by default the same as Stop.
    virtual void StopSilently() { Stop(); }
    // The receiver; the centre owns it from now on (the previous one is deleted).
    virtual void SetProgressor(GProgressor* progressor);
    virtual void Reset() {}
    // Raises GAbortException when an abort was asked for.
    virtual void ThrowIfAborted() {}
    virtual double GetTotalProgress() const = 0;
    // Sets how much of the innermost range is done (0..1).
    virtual void SetFraction(double fraction) = 0;

    GProgressor* GetProgressor() const { return fProgressor.get(); }

    // The process's centre. SetInstance takes ownership and deletes the previous centre;
    // with none installed, GetInstance gives a default centre made on first use.
    static GProgressCenter* GetInstance();
    static void SetInstance(GProgressCenter* center);
    // The installed centre without making a default one (may be null).
    static GProgressCenter* PeekInstance();

protected:
    std::unique_ptr<GProgressor> fProgressor;
};

class GDefaultProgressCenter : public GProgressCenter {
public:
    GDefaultProgressCenter();
    void Start(double share) override;
    void Stop() override;
    void StopSilently() override { UpdateStackOnStop(); }
    double GetTotalProgress() const override;
    void SetFraction(double fraction) override;
    size_t GetDepth() const { return fStack.size(); }

protected:
    // Closes the innermost range and advances its parent (what Stop does before reporting).
    void UpdateStackOnStop();
    void Notify();

private:
    struct Range {
        double start;  // absolute position of the range's beginning
        double size;   // absolute size of the range
        double done;   // fraction of this range done (0..1)
    };
    std::vector<Range> fStack;
};

// One step of work: a nested range with its share of the enclosing range, open for the
// lifetime of the object.
class GProgress : GNonCopyable {
public:
    explicit GProgress(double share = 1.0);
    ~GProgress();
    // How much of this range is done.
    void SetFraction(double fraction);
    // Ends the range before the object goes (idempotent).
    void End();
    // Ends the range without telling the receiver: a child process reported its work.
    void EndSilently();

private:
    bool fOpen = true;
};
