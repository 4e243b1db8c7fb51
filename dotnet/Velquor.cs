// The managed wrapper of the NuGet package Velquor: libVelquor's exports
// over P/Invoke, and the replay library's two entries (Linux).
//
// The native libraries lie in the package's runtimes/<rid>/native folders
// (win-x64: libVelquor.dll; linux-x64: libVelquor.so and
// libVelquorReplay.so), from where the .NET SDK copies them beside the
// program. The five text exports take byte buffers that the caller owns
// and return 0, or -1 when a buffer is null; no buffer size is passed, so
// each buffer has the room of velquor.h. Texts are 8-bit, in the system's
// ANSI code page (UTF-8 on Linux), NUL-terminated. The two document
// exports take a buffer and its room and write one JSON object in ASCII;
// Explain() and ReportFields() return that JSON text (netstandard2.0 has
// no JSON reader of its own), and DocumentText() decodes a string read
// from it.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Velquor
{
    // The room each export needs: the VELQUOR_*_SIZE values of velquor.h.
    public static class BufferSizes
    {
        public const int Serial = 64;
        public const int Model = 64;
        public const int Mac = 18;
        public const int ComputerName = 16;
        public const int Signature = 33;
        // Behind the text already in the report buffer.
        public const int ReportExtra = 4515;
        // Always hold the whole document of HD_ExplainVelquor and of
        // SYS_GetUserPCFields.
        public const int Explanation = 16384;
        public const int ReportFields = 65536;
        // The replay library's one line of reason.
        public const int ReplayReason = 1024;
    }

    // The document formats this wrapper knows (each document's "format"):
    // a later format only adds members.
    public static class DocumentFormats
    {
        public const int ExplanationFormat = 1;
        public const int ReportFieldsFormat = 1;
    }

    internal static class ProductMethods
    {
        private const string Library = "libVelquor";

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetHDSerial([Out] byte[] serial, [Out] byte[] model);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetMACAddr([Out] byte[] mac);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetComputerName([Out] byte[] name);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_Velquor([Out] byte[] signature);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCInfo([In, Out] byte[] report);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_ExplainVelquor([Out] byte[] explanation, int room);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCFields([Out] byte[] fields, int room);
    }

    internal static class ReplayMethods
    {
        private const string Library = "libVelquorReplay";

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetHDSerial([Out] byte[] serial, [Out] byte[] model);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetMACAddr([Out] byte[] mac);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetComputerName([Out] byte[] name);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_Velquor([Out] byte[] signature);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCInfo([In, Out] byte[] report);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_ExplainVelquor([Out] byte[] explanation, int room);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCFields([Out] byte[] fields, int room);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int VelquorReplay_UseProfile(byte[] profilePath, [Out] byte[] reason, int reasonRoom);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int VelquorReplay_UseLinuxRoot(byte[] rootPath, [Out] byte[] reason, int reasonRoom);
    }

    // An export's failure, or the replay library's refusal with its reason.
    public class VelquorException : Exception
    {
        public VelquorException(string message) : base(message) { }
    }

    // The questions, asked of the product library (new Machine()) or
    // of the replay library answering for a profile or a Linux tree. The
    // replay library answers for one machine at a time in a process; each
    // question of a replay Machine makes it answer for that machine first.
    public sealed class Machine
    {
        private static readonly object Gate = new object();
        private static string replayedNow;

        private readonly string replayKind;
        private readonly string replayPath;

        public Machine() { }

        private Machine(string kind, string path)
        {
            replayKind = kind;
            replayPath = path ?? throw new ArgumentNullException(nameof(path));
            lock (Gate) Replay();
        }

        // The machine of a JSON profile (as `velquor --machine PROFILE`).
        public static Machine FromReplayProfile(string profilePath) => new Machine("profile", profilePath);

        // The Linux machine whose files lie below rootPath.
        public static Machine FromReplayRoot(string rootPath) => new Machine("root", rootPath);

        public string ComputerName()
        {
            var name = new byte[BufferSizes.ComputerName];
            Ask("HD_GetComputerName", () => replayKind == null ? ProductMethods.HD_GetComputerName(name)
                                                               : ReplayMethods.HD_GetComputerName(name));
            return Text(name);
        }

        public void Disk(out string serial, out string model)
        {
            var serialBuffer = new byte[BufferSizes.Serial];
            var modelBuffer = new byte[BufferSizes.Model];
            Ask("HD_GetHDSerial", () => replayKind == null ? ProductMethods.HD_GetHDSerial(serialBuffer, modelBuffer)
                                                           : ReplayMethods.HD_GetHDSerial(serialBuffer, modelBuffer));
            serial = Text(serialBuffer);
            model = Text(modelBuffer);
        }

        public string MacAddress()
        {
            var mac = new byte[BufferSizes.Mac];
            Ask("HD_GetMACAddr", () => replayKind == null ? ProductMethods.HD_GetMACAddr(mac)
                                                          : ReplayMethods.HD_GetMACAddr(mac));
            return Text(mac);
        }

        public string Signature()
        {
            var signature = new byte[BufferSizes.Signature];
            Ask("HD_Velquor", () => replayKind == null ? ProductMethods.HD_Velquor(signature)
                                                       : ReplayMethods.HD_Velquor(signature));
            return Text(signature);
        }

        // The report alone: the buffer starts with the empty text.
        public string Report()
        {
            var report = new byte[BufferSizes.ReportExtra];
            Ask("SYS_GetUserPCInfo", () => replayKind == null ? ProductMethods.SYS_GetUserPCInfo(report)
                                                              : ReplayMethods.SYS_GetUserPCInfo(report));
            return Text(report);
        }

        // HD_ExplainVelquor: the JSON text of where the signature comes
        // from ("disk", "primary_mac", "mac", "mac_adapter", "hashed_text",
        // "signature", ...; see velquor.h). Its "signature" is Signature()'s.
        public string Explain()
        {
            return Document("HD_ExplainVelquor", BufferSizes.Explanation,
                            (buffer, room) => replayKind == null ? ProductMethods.HD_ExplainVelquor(buffer, room)
                                                                 : ReplayMethods.HD_ExplainVelquor(buffer, room));
        }

        // SYS_GetUserPCFields: the JSON text of the report's fields
        // ("screen", "bits", "os", "display_adapters", "disk_space",
        // "disk_models", "network", "text"; see velquor.h), from one call.
        // Its "text" is Report()'s.
        public string ReportFields()
        {
            return Document("SYS_GetUserPCFields", BufferSizes.ReportFields,
                            (buffer, room) => replayKind == null ? ProductMethods.SYS_GetUserPCFields(buffer, room)
                                                                 : ReplayMethods.SYS_GetUserPCFields(buffer, room));
        }

        // A string read from a document carries the library's bytes one
        // character per byte (U+0000 to U+00FF); this gives them as text,
        // decoded as the other exports' texts are (the ANSI code page).
        public static string DocumentText(string carried)
        {
            if (carried == null) throw new ArgumentNullException(nameof(carried));
            if (carried.Length == 0) return "";
            var bytes = new byte[carried.Length];
            for (int i = 0; i < carried.Length; i++)
            {
                if (carried[i] > '\u00ff') throw new ArgumentException("not a document's string", nameof(carried));
                bytes[i] = (byte)carried[i];
            }
            // All of them, a NUL among them too.
            GCHandle pinned = GCHandle.Alloc(bytes, GCHandleType.Pinned);
            try
            {
                return Marshal.PtrToStringAnsi(pinned.AddrOfPinnedObject(), bytes.Length) ?? "";
            }
            finally
            {
                pinned.Free();
            }
        }

        // 0: the document is in the buffer; above 0: the room it needs (it
        // may grow between two calls, a new adapter say), asked again with
        // that room; -1: an error.
        private const int DocumentAttempts = 4;

        private string Document(string export, int room, Func<byte[], int, int> call)
        {
            for (int attempt = 0; attempt < DocumentAttempts; attempt++)
            {
                var buffer = new byte[room];
                int result;
                lock (Gate)
                {
                    if (replayKind != null) Replay();
                    result = call(buffer, room);
                }
                if (result == 0) return Ascii(buffer);
                if (result < 0) throw new VelquorException(export + " returned " + result);
                room = result;
            }
            throw new VelquorException(export + " kept asking for more room");
        }

        // The document up to its NUL: ASCII, one character per byte.
        private static string Ascii(byte[] buffer)
        {
            int end = Array.IndexOf(buffer, (byte)0);
            var text = new StringBuilder(end < 0 ? buffer.Length : end);
            for (int i = 0; i < (end < 0 ? buffer.Length : end); i++) text.Append((char)buffer[i]);
            return text.ToString();
        }

        private void Ask(string export, Func<int> call)
        {
            int result;
            lock (Gate)
            {
                if (replayKind != null) Replay();
                result = call();
            }
            if (result != 0) throw new VelquorException(export + " returned " + result);
        }

        // Under Gate.
        private void Replay()
        {
            string key = replayKind + ":" + replayPath;
            if (replayedNow == key) return;
            byte[] path = Encoding.UTF8.GetBytes(replayPath + "\0");
            var reason = new byte[BufferSizes.ReplayReason];
            int result = replayKind == "profile" ? ReplayMethods.VelquorReplay_UseProfile(path, reason, reason.Length)
                                                 : ReplayMethods.VelquorReplay_UseLinuxRoot(path, reason, reason.Length);
            if (result != 0)
            {
                replayedNow = null;
                string text = Text(reason);
                throw new VelquorException(text.Length > 0 ? text : "replay returned " + result);
            }
            replayedNow = key;
        }

        // The text up to its NUL, decoded from the ANSI code page.
        private static string Text(byte[] buffer)
        {
            GCHandle pinned = GCHandle.Alloc(buffer, GCHandleType.Pinned);
            try
            {
                return Marshal.PtrToStringAnsi(pinned.AddrOfPinnedObject()) ?? "";
            }
            finally
            {
                pinned.Free();
            }
        }
    }
}
