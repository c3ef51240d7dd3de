-- The racer table of one race day. Id records the order in which rows were stored;
-- every scan goes by it. AUTOINCREMENT: an Id is never given again to another racer, so a
-- program that read a row can tell it from a row stored after it was deleted.
CREATE TABLE Sensyu (
  Id     INTEGER PRIMARY KEY AUTOINCREMENT,
  Touban INTEGER NOT NULL UNIQUE,
  Namae  TEXT,
  WT     REAL,
  Gen    REAL,
  GenP   REAL,
  Kin    REAL,
  KinP   REAL,
  Touti  REAL,
  ToutiP REAL,
  Motor  REAL,
  Boat   REAL
) STRICT;
CREATE INDEX Touban ON Sensyu (Touban);
