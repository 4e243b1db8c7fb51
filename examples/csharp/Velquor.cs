// P/Invoke declarations of libVelquor's exports, for C# and the other
// .NET languages.
//
// Every export takes byte buffers that the caller owns and returns 0, or -1
// when a buffer is null. No buffer size is passed: each buffer must have at
// least the room below (the sizes of velquor.h). A probe that finds nothing
// still returns 0 and leaves the empty text. Texts are 8-bit, in the
// system's ANSI code page, NUL-terminated.
using System;
using System.Runtime.InteropServices;

namespace Velquor
{
    public static class NativeMethods
    {
        // libVelquor.dll on Windows (64-bit processes only); libVelquor.so
        // on Linux.
        public const string Library = "libVelquor";

        public const int SerialBufferSize = 64;
        public const int ModelBufferSize = 64;
        public const int MacBufferSize = 18;
        public const int ComputerNameBufferSize = 16;
        public const int SignatureBufferSize = 33;
        // Room needed behind the text already in the report buffer.
        public const int ReportExtraSize = 4515;
        // Room that always holds the two JSON documents, and their formats.
        public const int ExplanationBufferSize = 16384;
        public const int ReportFieldsBufferSize = 65536;
        public const int ExplanationFormat = 1;
        public const int ReportFieldsFormat = 1;

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetHDSerial([Out] byte[] serial, [Out] byte[] model);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetMACAddr([Out] byte[] mac);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetComputerName([Out] byte[] name);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_Velquor([Out] byte[] signature);

        // The report is appended behind the NUL-terminated text that the
        // buffer already holds, so the buffer goes in as well as out.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCInfo([In, Out] byte[] report);

        // The two documents take the buffer and its room: 0 when the
        // document fitted, else the room it needs (-1 for a null buffer).
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_ExplainVelquor([Out] byte[] explanation, int room);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCFields([Out] byte[] fields, int room);
    }

    // The exports with buffers of the right sizes and their texts decoded.
    public static class MachineInfo
    {
        public static string ComputerName()
        {
            var name = new byte[NativeMethods.ComputerNameBufferSize];
            Check(NativeMethods.HD_GetComputerName(name), "HD_GetComputerName");
            return Text(name);
        }

        public static void Disk(out string serial, out string model)
        {
            var serialBuffer = new byte[NativeMethods.SerialBufferSize];
            var modelBuffer = new byte[NativeMethods.ModelBufferSize];
            Check(NativeMethods.HD_GetHDSerial(serialBuffer, modelBuffer), "HD_GetHDSerial");
            serial = Text(serialBuffer);
            model = Text(modelBuffer);
        }

        public static string MacAddress()
        {
            var mac = new byte[NativeMethods.MacBufferSize];
            Check(NativeMethods.HD_GetMACAddr(mac), "HD_GetMACAddr");
            return Text(mac);
        }

        public static string Signature()
        {
            var signature = new byte[NativeMethods.SignatureBufferSize];
            Check(NativeMethods.HD_Velquor(signature), "HD_Velquor");
            return Text(signature);
        }

        // The report alone: the buffer starts with the empty text.
        public static string Report()
        {
            var report = new byte[NativeMethods.ReportExtraSize];
            Check(NativeMethods.SYS_GetUserPCInfo(report), "SYS_GetUserPCInfo");
            return Text(report);
        }

        // Where the signature comes from, as a JSON document (ASCII; each
        // string's characters are the library's bytes, one each).
        public static string Explanation()
        {
            return Document(NativeMethods.HD_ExplainVelquor, NativeMethods.ExplanationBufferSize, "HD_ExplainVelquor");
        }

        // The report and each of its sections as a value, as a JSON document.
        public static string ReportFields()
        {
            return Document(NativeMethods.SYS_GetUserPCFields, NativeMethods.ReportFieldsBufferSize,
                            "SYS_GetUserPCFields");
        }

        static string Document(Func<byte[], int, int> export, int room, string name)
        {
            var buffer = new byte[room];
            Check(export(buffer, buffer.Length), name);
            int length = Array.IndexOf(buffer, (byte)0);
            return System.Text.Encoding.ASCII.GetString(buffer, 0, length < 0 ? buffer.Length : length);
        }

        static void Check(int result, string export)
        {
            if (result != 0) throw new InvalidOperationException(export + " returned " + result);
        }

        // The text up to its NUL, decoded from the ANSI code page.
        static string Text(byte[] buffer)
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
