// Asks libVelquor about this machine and prints what it says, in the
// layout of "velquor all". Build: see examples/README.md.
using System;
using Velquor;

public static class VelquorExample
{
    public static int Main()
    {
        string name = MachineInfo.ComputerName();
        string serial, model;
        MachineInfo.Disk(out serial, out model);
        string mac = MachineInfo.MacAddress();
        string signature = MachineInfo.Signature();
        string report = MachineInfo.Report();

        Console.WriteLine("computer name: " + name);
        Console.WriteLine("disk serial: " + serial);
        Console.WriteLine("disk model: " + model);
        Console.WriteLine("MAC address: " + mac);
        Console.WriteLine("signature: " + signature);
        Console.WriteLine("report:");
        if (report.EndsWith("\n")) report = report.Substring(0, report.Length - 1);
        if (report.Length > 0)
        {
            foreach (string line in report.Split('\n')) Console.WriteLine("  " + line);
        }
        return 0;
    }
}
