// Types of the velquor package (index.js).

/** The room each export of velquor.h needs, in bytes. */
export declare const BUFFER_SIZES: Readonly<{
  serial: 64;
  model: 64;
  mac: 18;
  computerName: 16;
  signature: 33;
  reportExtra: 4515;
}>;

export interface Disk {
  /** The first disk's serial number; empty when no disk answers. */
  serial: string;
  /** Its model. */
  model: string;
}

export interface Report {
  /** The report as the library writes it, each line ending with "\n". */
  text: string;
  /** Its lines without their line feeds. */
  lines: string[];
}

export interface VelquorOptions {
  /** Another copy of libVelquor. */
  libraryPath?: string;
  /** The machine of a JSON profile, through the replay library (Linux). */
  replayProfile?: string;
  /** The Linux machine whose files lie below this folder (replay library). */
  replayRoot?: string;
}

export interface Questions {
  disk(): Disk;
  /** MAC of the first wired PCI adapter, as 00-1A-2B-3C-4D-5E; empty when none qualifies. */
  mac(): string;
  /** The computer's NetBIOS name. */
  computerName(): string;
  /** 32 lower-case hex digits: the MD5 of the disk serial and a MAC joined by "|". */
  signature(): string;
  report(): Report;
}

export interface PromiseQuestions {
  disk(): Promise<Disk>;
  mac(): Promise<string>;
  computerName(): Promise<string>;
  signature(): Promise<string>;
  report(): Promise<Report>;
}

export declare class Velquor implements Questions {
  /** Throws VelquorError (with the replay library's reason) when a profile or tree is refused. */
  constructor(options?: VelquorOptions);
  disk(): Disk;
  mac(): string;
  computerName(): string;
  signature(): string;
  report(): Report;
  readonly promises: PromiseQuestions;
}

export declare class VelquorError extends Error {
  /** The replay library's line of reason, when it refused a machine. */
  readonly reason?: string;
}

export declare function disk(): Disk;
export declare function mac(): string;
export declare function computerName(): string;
export declare function signature(): string;
export declare function report(): Report;
export declare const promises: PromiseQuestions;

/** $VELQUOR_LIBRARY, else the copy in the package's prebuilds folder. */
export declare function defaultPath(): string;
/** $VELQUOR_REPLAY_LIBRARY, else the package's libVelquorReplay.so. */
export declare function defaultReplayPath(): string;
