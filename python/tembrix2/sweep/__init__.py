"""tembrix2.sweep: plan, run, resume and summarise many runs of tembrix2.

    tembrix2-sweep plan SWEEP.toml DIR      one folder per case and DIR/cases.csv
    tembrix2-sweep run DIR [--jobs N]       the pending cases on this machine
    tembrix2-sweep run DIR --slurm [...]    the pending cases as one Slurm job array
    tembrix2-sweep status DIR [--verify]    counts of pending, done by outcome, failed
    tembrix2-sweep collect DIR              DIR/summary.csv and DIR/feasibility.png
    tembrix2-sweep scan SWEEP.toml [-o DIR] the same two files from tembrix2.scan: every case
                                            solved in this process, no case folder, no run

A case folder holds what a run by hand would: its Tembrix2.dat, the input files the
case reads, and what tembrix2 writes. The sweep's own records live in DIR/.sweep/:
plan.json (the cases and their values as the program reads them), outcomes/ (one
JSON file per finished case, written as CASE.staged, flushed to disk with the case's
files in a group of cases and then renamed into place), locks/ (one
lock file per case), attempts/ (one line per start of a case) and slurm/ (the case
lists of the job arrays submitted). A plan is written in DIR/.plan-tmp first and moved
into place, .sweep last; a .plan-tmp without .sweep/plan.json is a plan cut short.

The modules, one concern each: description (the TOML description), plan (the case
folders), store (locks, attempts and outcomes on disk), outcome (what a finished run's
outcome says), runner (running cases on this machine), slurm (job arrays), summary
(status and summary.csv), figure (the feasibility figure), scan (the cases solved in
process) and cli (the command line).
"""
